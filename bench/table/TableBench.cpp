// The table control with 10,000 rows x 7 columns, filled like the address book:
// an image column, three check-box columns, then name, address and group.
#include "WinGdi.h"
#include "WinUser.h"
#include "table/WyvTableCtrl.h"
#include "table/WyvTableDragWnd.h"
#include "table/WyvTableModel.h"
#include "table/WyvTablePainter.h"

#include <chrono>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 7;

// Makes the row store public, so that BM_RotationSortByName can copy the row order without sorting
// the table itself.
class BenchTable : public CWyvTableModel {
public:
    using CWyvTableModel::m_rows;
};

// The generator's seed is fixed, so two tables with the same row count hold the same texts and
// checks, and timings from separate runs compare like with like.
std::unique_ptr<BenchTable> MakeTable(int rows) {
    auto t = std::make_unique<BenchTable>();
    t->SetWindowSize(600, 400);
    t->BuildTable(0, kColumns, -12);
    t->SetRedraw(FALSE);
    t->m_nCellMargin = 4;
    t->m_bMultiSelect = TRUE;
    t->ShowHeaderColumn(FALSE);
    // Columns count from 1 here: 2 to 4 take the check boxes, 5 to 7 the texts set below.
    for (int c = 2; c <= 4; ++c)
        t->SetColumnCheckBox(c, TRUE, WYVTA_CENTER, WYVTA_VCENTER, static_cast<COLORREF>(-1));
    const char* names[] = {"山田", "佐藤", "鈴木", "高橋", "田中", "Smith", "Jones"};
    std::mt19937 random(1);
    for (int r = 0; r < rows; ++r) {
        int row = t->AddRow();
        // Seven names times 1000 numbers give 7000 possible texts, so 10,000 rows must contain
        // duplicates and the sort by name also meets equal keys.
        std::string name = std::string(names[random() % 7]) + std::to_string(random() % 1000);
        t->SetItemText(row, 5, name.c_str());
        t->SetItemText(row, 6, (name + "@example.com").c_str());
        // The groups run from 0 to 19, about 500 rows to each value at 10,000 rows, so a sort by
        // this column has to deal with long runs of ties.
        t->SetItemText(row, 7, std::to_string(random() % 20).c_str(), WYVTV_INT);
        // About one row in four gets a check, in one of the columns 2 to 4 (2 plus 0, 1 or 2).
        if (random() % 4 == 0)
            t->SetCheck(row, 2 + static_cast<int>(random() % 3), 1, FALSE);
    }
    t->SetRedraw(TRUE);
    return t;
}

void BM_SortByName(benchmark::State& state) {
    auto t = MakeTable(static_cast<int>(state.range(0)));
    BOOL ascending = TRUE;
    for (auto _ : state) {
        t->SortRows(nullptr, 5, ascending);
        // Flipping the direction keeps a later iteration from sorting rows that are already in the
        // order asked for.
        ascending = !ascending;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortByName)->Arg(1000)->Arg(kRows)->Unit(benchmark::kMillisecond);

void BM_SortByGroupNumber(benchmark::State& state) {
    auto t = MakeTable(kRows);
    BOOL ascending = TRUE;
    for (auto _ : state) {
        t->SortRows(nullptr, 7, ascending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByGroupNumber)->Unit(benchmark::kMillisecond);

// The one-row-at-a-time selection sort by rotation, for comparison: about
// n^2 / 2 comparisons.
void BM_RotationSortByName(benchmark::State& state) {
    auto t = MakeTable(static_cast<int>(state.range(0)));
    const CWyvTableColumn* column = t->GetColumn(5);
    for (auto _ : state) {
        // Each iteration sorts a fresh copy, so it starts from the unsorted order and the table
        // stays as it was filled. The copy is timed too, but is small beside the comparisons.
        std::vector<DWORD> order = t->m_rows.order;
        // Entry 0 is left out of the sort and keeps its place. Writing the bound as i + 1 < size
        // avoids the unsigned wrap that size - 1 would have on an empty order.
        for (size_t i = 1; i + 1 < order.size(); ++i) {
            DWORD cur = order[i];
            for (size_t j = i + 1; j < order.size(); ++j) {
                DWORD candidate = order[j];
                if (CWyvTableModel::CompareCells(t->GetRow(static_cast<int>(cur)),
                                                 t->GetRow(static_cast<int>(candidate)), 5, column,
                                                 TRUE) > 0) {
                    // Moves the smaller candidate to position i and shifts the entries from i to j
                    // - 1 one place right. With row 3 sorting before row 7, {0, 7, 3, 5} at i = 1,
                    // j = 2 becomes {0, 3, 7, 5}. Position j then holds an entry already passed
                    // over, so the scan can go on at j + 1.
                    std::rotate(order.begin() + static_cast<long>(i),
                                order.begin() + static_cast<long>(j),
                                order.begin() + static_cast<long>(j) + 1);
                    cur = candidate;
                }
            }
        }
        benchmark::DoNotOptimize(order.data());
    }
}
// One iteration is enough: 10,000 rows already mean about 50 million comparisons.
BENCHMARK(BM_RotationSortByName)
    ->Arg(1000)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ScrollStep(benchmark::State& state) {
    auto t = MakeTable(kRows);
    int direction = SB_LINEDOWN;
    for (auto _ : state) {
        t->Scroll(SB_VERT, direction);
        // Turns round at either end of the table, so that the steps keep moving the view instead
        // of being asked to go past the limit.
        if (t->GetLastVisibleRow() == kRows)
            direction = SB_LINEUP;
        else if (t->GetScrollY() == 0)
            direction = SB_LINEDOWN;
    }
}
BENCHMARK(BM_ScrollStep);

void BM_RecalcLayout(benchmark::State& state) {
    auto t = MakeTable(kRows);
    for (auto _ : state)
        t->RecalcLayout();
}
BENCHMARK(BM_RecalcLayout);

void BM_HitTestAndCellRect(benchmark::State& state) {
    auto t = MakeTable(kRows);
    t->EnsureVisible(WyvDisplayIndex(kRows / 2), -1);
    int y = 0;
    for (auto _ : state) {
        // The scroll offset turns a height in the window into one in the whole table. As y steps
        // by 7 modulo 300, and 7 and 300 share no factor, it takes all 300 values before
        // repeating, which spreads the hits over heights 20 to 319.
        int row = t->RowFromY(t->GetScrollY() + 20 + y);
        int column = t->ColumnFromX(300);
        benchmark::DoNotOptimize(t->GetCellRect(row, column));
        y = (y + 7) % 300;
    }
}
BENCHMARK(BM_HitTestAndCellRect);

void BM_SelectAllByRange(benchmark::State& state) {
    auto t = MakeTable(kRows);
    for (auto _ : state) {
        t->SelectRowRange(WyvDisplayIndex(1), WyvDisplayIndex(kRows), TRUE);
        // Clears the selection so that the next range starts from unselected rows; this is part of
        // the measured time.
        t->DeselectAllRows(FALSE);
    }
}
BENCHMARK(BM_SelectAllByRange)->Unit(benchmark::kMillisecond);

// A full repaint of a 600 x 400 table into the off-screen bitmap, alone or
// after a scroll step.
void BM_PaintFullTable(benchmark::State& state) {
    auto t = MakeTable(kRows);
    t->SortRows(nullptr, 5, TRUE);
    t->SelectRow(WyvDisplayIndex(3), FALSE, FALSE);
    t->SetFocusCell(WyvDisplayIndex(3), 5);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 400);
    if (!dc || !bitmap) {
        state.SkipWithError("the GUI layer cannot draw yet");
        return;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    LOGFONT lf{};
    SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    HFONT font = CreateFontIndirect(&lf);
    HPEN grid = CreatePen(PS_SOLID, 1, RGB(170, 170, 255));
    WYVTABLE_PAINTRESOURCES res;
    res.hFont = font;
    res.hGridPen = grid;
    // The same size as the bitmap and as the window size set in MakeTable.
    res.client = {600, 400};
    // Argument 1: each repaint follows a one-row scroll step, as the wheel does.
    const bool scroll = state.range(0) != 0;
    int direction = SB_LINEDOWN;
    for (auto _ : state) {
        if (scroll) {
            t->Scroll(SB_VERT, direction);
            if (t->GetLastVisibleRow() == kRows)
                direction = SB_LINEUP;
            else if (t->GetScrollY() == 0)
                direction = SB_LINEDOWN;
        }
        // A new painter for each repaint, so its construction counts in the time.
        CWyvTablePainter painter(*t, dc, res);
        painter.DrawPicture();
    }
    // The bitmap has to leave the device context before DeleteObject, because GDI does not delete
    // a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteObject(grid);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_PaintFullTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The drag window's slide out (21 steps) and back (11 steps) of 10 ms each, with
// the repaints between them, over a real window.
void BM_DragWindowSlides(benchmark::State& state) {
    CWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 100, 100, 640, 320,
                   nullptr, nullptr);
    CWyvTableCtrl table;
    HWND h = ::CreateWindowEx(0, WYVTABLE_CLASSNAME, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 8,
                              600, 300, owner.m_hWnd, reinterpret_cast<HMENU>(1040),
                              ::GetModuleHandle(nullptr), nullptr);
    table.SubclassWindow(h);
    table.InitTable(20, 7);
    table.SetColumnHeader(3, "アドレス", 0, 1, 0);
    RECT cell = table.GetCellRect(0, 3);
    POINT corner{cell.left, cell.top};
    ::ClientToScreen(h, &corner);
    // Moves the header cell to screen coordinates, keeping its size: a cell from 120 to 200 whose
    // corner lands at 230 spans 230 to 310.
    RECT screen{corner.x, corner.y, corner.x + cell.right - cell.left,
                corner.y + cell.bottom - cell.top};
    double outMs = 0, backMs = 0;
    for (auto _ : state) {
        CWyvTableDragWnd drag;
        auto start = std::chrono::steady_clock::now();
        drag.Create(&table, &table.GetColumn(3)->header, screen, TRUE);
        // This reading ends the slide out and begins the slide back. The benchmark's own time
        // covers both, plus making and destroying the window.
        auto middle = std::chrono::steady_clock::now();
        drag.SlideTo(corner);
        auto end = std::chrono::steady_clock::now();
        outMs += std::chrono::duration<double, std::milli>(middle - start).count();
        backMs += std::chrono::duration<double, std::milli>(end - middle).count();
        drag.DestroyWindow();
    }
    // An average per iteration. Steps of 10 ms put the waiting alone near 210 ms out and 110 ms
    // back.
    state.counters["slide_out_ms"] = outMs / static_cast<double>(state.iterations());
    state.counters["slide_back_ms"] = backMs / static_cast<double>(state.iterations());
    table.DestroyWindow();
    owner.DestroyWindow();
}
BENCHMARK(BM_DragWindowSlides)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
