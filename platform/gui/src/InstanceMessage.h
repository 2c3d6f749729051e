// The messages between running copies of a program (WM_COPYDATA over a local socket): the
// 8-byte dwData, the 4-byte length and the bytes, little-endian; the answer is the 8-byte
// LRESULT of the receiving window. Plain bytes, no toolkit: the socket code reads with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace instance {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kAnswerSize = 8;
// A longer message is refused unread: a block of paths is far smaller.
constexpr std::uint32_t kLargestMessage = 16u << 20;

enum class ReadState {
    Incomplete, // more bytes are needed
    Complete,   // `message` is filled; bytes after it are not part of it
    Invalid,    // the stated length is over kLargestMessage
};

struct Message {
    std::uint64_t data = 0;
    std::uint32_t length = 0;
    const char* bytes = nullptr; // inside the received bytes
};

// Reads one message from the bytes received so far.
ReadState ReadMessage(const char* received, std::size_t size, Message& message);
// The bytes that carry a message; empty when length is over kLargestMessage.
std::string WriteMessage(std::uint64_t data, const void* bytes, std::uint32_t length);

std::string WriteAnswer(std::int64_t result);
// False while fewer than kAnswerSize bytes have arrived.
bool ReadAnswer(const char* received, std::size_t size, std::int64_t& result);

} // namespace instance
