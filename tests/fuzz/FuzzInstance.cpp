// libFuzzer target for the messages between running copies ("Open with" hands its paths to
// the running copy over a local socket): whatever bytes arrive, in whatever pieces, a
// message is read whole or refused, never read past what arrived, and alike in one piece or
// many; what a copy writes reads back the same.
#include "FuzzSupport.h"
#include "InstanceMessage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads as the receiving copy does: the bytes come in pieces, and each piece is appended
// to what came before until the message is whole or refused.
instance::ReadState ReadInPieces(const std::string& bytes, const std::vector<size_t>& cuts,
                                 std::string& buffer, instance::Message& message) {
    buffer.clear();
    size_t at = 0;
    instance::ReadState state = instance::ReadState::Incomplete;
    for (size_t cut : cuts) {
        const size_t next = std::min(bytes.size(), at + cut);
        buffer.append(bytes, at, next - at);
        at = next;
        state = instance::ReadMessage(buffer.data(), buffer.size(), message);
        if (state != instance::ReadState::Incomplete)
            return state;
    }
    buffer.append(bytes, at, std::string::npos);
    return instance::ReadMessage(buffer.data(), buffer.size(), message);
}

void CheckRead(const std::string& bytes, instance::ReadState state,
               const instance::Message& message, const std::string& buffer) {
    using instance::kHeaderSize;
    switch (state) {
    case instance::ReadState::Complete:
        FUZZ_CHECK(message.length <= instance::kLargestMessage);
        FUZZ_CHECK(kHeaderSize + message.length <= buffer.size());
        FUZZ_CHECK(message.bytes == buffer.data() + kHeaderSize);
        FUZZ_CHECK(std::memcmp(message.bytes, bytes.data() + kHeaderSize, message.length) == 0);
        break;
    case instance::ReadState::Invalid:
        FUZZ_CHECK(bytes.size() >= kHeaderSize);
        break;
    case instance::ReadState::Incomplete:
        FUZZ_CHECK(buffer.size() == bytes.size());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<size_t> cuts(input.ConsumeIntegralInRange<size_t>(0, 8));
    for (size_t& cut : cuts)
        cut = input.ConsumeIntegralInRange<size_t>(0, 64);
    const bool asWritten = input.ConsumeBool();
    const std::uint64_t dwData = input.ConsumeIntegral<std::uint64_t>();
    const std::string payload = input.ConsumeRemainingBytesAsString();

    // Whatever arrives: the whole bytes and the same bytes in pieces read alike.
    std::string whole(payload), pieces;
    instance::Message first, second;
    const instance::ReadState direct = instance::ReadMessage(whole.data(), whole.size(), first);
    CheckRead(whole, direct, first, whole);
    const instance::ReadState split = ReadInPieces(payload, cuts, pieces, second);
    CheckRead(payload, split, second, pieces);
    FUZZ_CHECK(direct == split);
    if (direct == instance::ReadState::Complete)
        FUZZ_CHECK(first.data == second.data && first.length == second.length);

    // What a second copy writes reads back the same, however it arrives.
    if (asWritten) {
        const std::string message = instance::WriteMessage(
            dwData, payload.data(), static_cast<std::uint32_t>(payload.size()));
        FUZZ_CHECK(message.size() == instance::kHeaderSize + payload.size());
        const instance::ReadState state = ReadInPieces(message, cuts, pieces, second);
        FUZZ_CHECK(state == instance::ReadState::Complete);
        FUZZ_CHECK(second.data == dwData && second.length == payload.size());
        FUZZ_CHECK(std::string(second.bytes, second.length) == payload);
        for (size_t cut = 0; cut < message.size(); ++cut)
            FUZZ_CHECK(instance::ReadMessage(message.data(), cut, second) ==
                       instance::ReadState::Incomplete);
    }

    // The answer: eight bytes, the receiving window's result.
    std::int64_t result = 0;
    const std::string answer = instance::WriteAnswer(static_cast<std::int64_t>(dwData));
    FUZZ_CHECK(!instance::ReadAnswer(answer.data(), answer.size() - 1, result));
    FUZZ_CHECK(instance::ReadAnswer(answer.data(), answer.size(), result));
    FUZZ_CHECK(result == static_cast<std::int64_t>(dwData));
    return 0;
}
