// The address book opening (set-up, reading AddressBook.csv, marking the
// mail's recipients, widths) and closing, over a book of 5,000 entries with
// 30 recipients in the mail; and the same book sorted and saved.
#include "WinUser.h"
#include "mail/MapiMail.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "ui/addressbook/AddressBookDialog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kEntries = 5000;

std::string g_folder;

void WriteBook() {
    const char* family[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "Smith", "Jones"};
    const char* given[] = {"太郎", "花子", "一郎", "健", "Anne", "Bob"};
    std::ofstream out(g_folder + "/AddressBook.csv", std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kEntries; ++i)
        out << '"' << family[i % 7] << ' ' << given[i % 6] << i << "\",\"user" << i
            << "@example.jp\",\"" << (i % 3 ? "友人" : "会社") << "\"\r\n";
}

// Steps of 160 spread the recipients over the book, from entry 0 to 4640, inside the 5,000. The
// name tables and remainders must stay the same as in WriteBook, or the recipients no longer match
// its rows. The last argument cycles through 1, 2 and 3.
void FillMail(CMapiMail& mail) {
    for (int i = 0; i < 30; ++i) {
        const int n = i * 160;
        const char* family[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "Smith", "Jones"};
        const char* given[] = {"太郎", "花子", "一郎", "健", "Anne", "Bob"};
        std::string name = std::string(family[n % 7]) + " " + given[n % 6] + std::to_string(n);
        std::string address = "user" + std::to_string(n) + "@example.jp";
        mail.AddRecipient(name.c_str(), address.c_str(), static_cast<ULONG>(1 + i % 3));
    }
}

// The mail is filled once, outside the timing; creating and destroying the dialog are both timed.
// Create is used because DoModal would wait for a user.
void BM_OpenAddressBook(benchmark::State& state) {
    CMapiMail mail;
    FillMail(mail);
    for (auto _ : state) {
        CAddressBookDialog dialog(nullptr, mail);
        dialog.Create(IDD_ADDRESSBOOK, nullptr);
        benchmark::DoNotOptimize(dialog.m_table.GetRowCount());
        dialog.DestroyWindow();
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_OpenAddressBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortAndSave(benchmark::State& state) {
    CMapiMail mail;
    for (auto _ : state) {
        state.PauseTiming();
        // The book is written afresh with the clock stopped, since the pass before saved it
        // already sorted.
        WriteBook();
        CAddressBookDialog dialog(nullptr, mail);
        dialog.Create(IDD_ADDRESSBOOK, nullptr);
        state.ResumeTiming();
        dialog.m_table.SortByColumn(CAddressBookDialog::COL_ADDRESS);
        // SendMessage returns only after the OK command is handled, which keeps that work inside
        // the timed part.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        state.PauseTiming();
        dialog.DestroyWindow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // A platform set by the caller wins; otherwise no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A writable array, because mkdtemp fills in the X characters in place.
    char pattern[] = "/tmp/qs-addressbook-bench-XXXXXX";
    g_folder = mkdtemp(pattern);
    ProgramFolder = g_folder.c_str();
    IniFilePath = (g_folder + "/Quillsnap.ini").c_str();
    RegisterAddressBookDialogs();
    // BM_OpenAddressBook writes no book itself, so one must be there before the benchmarks run.
    WriteBook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + g_folder + "'").c_str());
    return 0;
}
