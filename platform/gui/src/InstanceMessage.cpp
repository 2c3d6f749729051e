/*
 * Packs and unpacks the byte form of a message and its answer, independently of the machine's byte
 * order. The readers can be called again as more bytes arrive, since they fill their output only
 * when everything needed is there.
 */
#include "InstanceMessage.h"

namespace instance {
namespace {

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The cast to unsigned char stops bytes of 0x80 and above from being sign-extended over the higher
// bits.
std::uint64_t GetLittleEndian(const char* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

} // namespace

ReadState ReadMessage(const char* received, std::size_t size, Message& message) {
    if (!received || size < kHeaderSize)
        return ReadState::Incomplete;
    // The length is judged from the header alone, so an oversized message is rejected before its
    // body is awaited.
    const auto length = static_cast<std::uint32_t>(GetLittleEndian(received + 8, 4));
    if (length > kLargestMessage)
        return ReadState::Invalid;
    // The subtraction cannot wrap, as size is at least kHeaderSize here. A length of 5 needs 17
    // bytes in total.
    if (size - kHeaderSize < length)
        return ReadState::Incomplete;
    message.data = GetLittleEndian(received, 8);
    message.length = length;
    // Points into the caller's buffer, so the message is usable only while that buffer is
    // unchanged.
    message.bytes = received + kHeaderSize;
    return ReadState::Complete;
}

std::string WriteMessage(std::uint64_t data, const void* bytes, std::uint32_t length) {
    if (length > kLargestMessage || (length && !bytes))
        return {};
    std::string out;
    out.reserve(kHeaderSize + length);
    PutLittleEndian(out, data, 8);
    PutLittleEndian(out, length, 4);
    out.append(static_cast<const char*>(bytes), length);
    return out;
}

std::string WriteAnswer(std::int64_t result) {
    std::string out;
    PutLittleEndian(out, static_cast<std::uint64_t>(result), 8);
    return out;
}

bool ReadAnswer(const char* received, std::size_t size, std::int64_t& result) {
    if (!received || size < kAnswerSize)
        return false;
    result = static_cast<std::int64_t>(GetLittleEndian(received, 8));
    return true;
}

} // namespace instance
