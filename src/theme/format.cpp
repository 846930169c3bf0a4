/*
 * Lays the theme file's records out in place: each Write function grows the caller's stream by the
 * record's exact size, and the matching Encode function fills the new tail through records::Record
 * or BlockRecords and returns where it stopped.
 */
#include "format.h"

#include <bit>
#include <cassert>

#include "records.h"

namespace nimbrel {
namespace {

// Makes room for `size` bytes at the end of the stream and lays them out through `encode`.
template <typename Encode>
void Append(ByteStream& stream, std::size_t size, Encode encode) {
    // Resizing before encoding lets the encoder write straight into the vector's own memory; the
    // assert checks that it laid exactly `size` bytes.
    const std::size_t start = stream.size();
    stream.resize(start + size);
    [[maybe_unused]] const std::uint8_t* end = encode(stream.data() + start);
    assert(end == stream.data() + stream.size());
}

}  // namespace

// Shifting the bit pattern gives little-endian bytes on any host: 1.0f, bits 0x3F800000, gives 00
// 00 80 3F.
std::array<std::uint8_t, 4> MKS(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::uint8_t* EncodeFirstHeader(std::uint8_t* at) {
    // Lays out the same six bytes as kFirstHeaderBytes.
    records::Record out(at);
    out.PutInt32(9);
    out.PutByte(1);
    out.PutByte(0xFD);
    return out.end();
}

std::uint8_t* EncodeGridHeader(std::uint8_t* at) {
    records::Record out(at);
    out.PutByte(2);
    out.PutByte(0xFD);
    out.PutInt32(count_x);
    out.PutInt32(count_y);
    out.PutInt16(1);
    out.PutInt16(kGridHeaderUnknown);
    out.PutInt32(0);
    return out.end();
}

std::uint8_t* EncodeWeatherBlock(std::uint8_t* at, const WeatherBlock& block) {
    BlockRecords out(at);
    out.Begin(block.clouds.size());
    out.Winds(block.winds);
    out.Visibility(block.visibility);
    for (const CloudLayer& cloud : block.clouds) out.Cloud(cloud);
    out.End(block.temperature, block.pressure);
    return out.end();
}

void WriteFirstHeader(ByteStream& stream) {
    Append(stream, kFirstHeaderSize, EncodeFirstHeader);
}

void WriteGridHeader(ByteStream& stream) {
    Append(stream, kGridHeaderSize, EncodeGridHeader);
}

void WriteWeatherBlock(ByteStream& stream, const WeatherBlock& block) {
    // The size follows the block's layers, e.g. three layers give 124 + 3 * 44 = 256 bytes.
    Append(stream, WeatherBlockSize(block.clouds.size()),
           [&](std::uint8_t* out) { return EncodeWeatherBlock(out, block); });
}

}  // namespace nimbrel
