#pragma once
// CRC-32 as zip archives use it (reflected, polynomial 0xEDB88320), continued piece by piece:
// crc = Crc32(crc, piece) for each piece in order, from 0.
#include <cstddef>
#include <cstdint>

namespace brivo {

uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace brivo
