#include "StbLibrary.h"

// GCC at -O3 inlines stb's reader into this file's functions and then cannot see that the
// memory-reading context never calls its file callbacks, which stay unset: a false warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <climits>
#include <cstdlib>
#include <new>

namespace {

// The cap of the decode running on this thread; 0 means no decode is running.
thread_local std::size_t allocationCap = 0;

void* cappedMalloc(std::size_t size) {
    if (allocationCap != 0 && size > allocationCap) return nullptr;
    return std::malloc(size);
}

void* cappedRealloc(void* block, std::size_t size) {
    if (allocationCap != 0 && size > allocationCap) return nullptr;
    return std::realloc(block, size);
}

}  // namespace

// Only the formats an image editor writes and this program reads; the rest of the library is
// left out, and it never touches files.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(size) cappedMalloc(size)
#define STBI_REALLOC(block, size) cappedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace zarn::stb {

namespace {

bool fitsInt(std::span<const std::uint8_t> file) { return file.size() <= INT_MAX; }

std::string failureReason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr ? reason : "unknown reason";
}

}  // namespace

bool readInfo(std::span<const std::uint8_t> file, Info& info, std::string& reason) {
    if (!fitsInt(file)) {
        reason = "the file is too large";
        return false;
    }
    if (stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &info.width,
                              &info.height, &info.channels) == 0) {
        reason = failureReason();
        return false;
    }
    return true;
}

bool decodeRgba(std::span<const std::uint8_t> file, std::size_t allocationCapBytes, Info& info,
                std::vector<std::uint8_t>& rgba, std::string& reason) {
    if (!fitsInt(file)) {
        reason = "the file is too large";
        return false;
    }
    allocationCap = allocationCapBytes;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                            &info.width, &info.height, &info.channels, 4);
    allocationCap = 0;
    if (pixels == nullptr) {
        reason = failureReason();
        return false;
    }
    const std::size_t size = std::size_t(info.width) * std::size_t(info.height) * 4;
    rgba.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    return true;
}

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> data) {
    if (data.size() > INT_MAX) throw std::bad_alloc();
    int length = 0;
    // stb takes a non-const pointer but only reads the data.
    unsigned char* compressed = stbi_zlib_compress(const_cast<unsigned char*>(data.data()),
                                                   static_cast<int>(data.size()), &length, 8);
    if (compressed == nullptr) throw std::bad_alloc();
    std::vector<std::uint8_t> out(compressed, compressed + length);
    STBIW_FREE(compressed);
    return out;
}

}  // namespace zarn::stb
