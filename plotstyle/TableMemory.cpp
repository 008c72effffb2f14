#include "TableMemory.h"

#include <cstdint>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define DOVADUDE_HUGE_PAGES 1
#endif

namespace {

// Chunks double up to this size; a table of any size then wastes at most one chunk's tail, most
// of it never touched and so never given memory by the system.
constexpr std::size_t kLargestChunk = 8 * 1024 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

#ifdef DOVADUDE_HUGE_PAGES
// A mapping of `size` bytes (a multiple of kHugePage) aligned to kHugePage and marked for huge
// pages, or null. The unaligned ends of a larger mapping are unmapped again.
void* MapHugePages(std::size_t size) {
    const std::size_t mapped = size + kHugePage;
    void* base =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (aligned > start)
        ::munmap(base, aligned - start);
    const std::uintptr_t tail = aligned + size;
    if (tail < start + mapped)
        ::munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
    // Only advice: without huge pages the chunk still works with small ones.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}
#endif

} // namespace

CTableMemory::~CTableMemory() {
    for (const Chunk& chunk : m_chunks) {
#ifdef DOVADUDE_HUGE_PAGES
        if (chunk.m_bMapped) {
            ::munmap(chunk.m_pBase, chunk.m_nSize);
            continue;
        }
#endif
        ::operator delete (chunk.m_pBase, std::align_val_t{16});
    }
}

CTableMemory::Chunk CTableMemory::NewChunk(std::size_t minimum) {
    std::size_t size = m_nNextChunkSize;
    while (size < minimum && size < kLargestChunk)
        size *= 2;
    if (size < minimum)
        size = (minimum + kHugePage - 1) / kHugePage * kHugePage;
    if (size < minimum || m_nReserved > m_nLimit || size > m_nLimit - m_nReserved)
        throw std::bad_alloc(); // the rounding overflowed, or past the limit
    m_chunks.reserve(m_chunks.size() + 1);
    Chunk chunk{nullptr, size, false};
#ifdef DOVADUDE_HUGE_PAGES
    if (size >= kHugePage && size % kHugePage == 0) {
        chunk.m_pBase = MapHugePages(size);
        if (chunk.m_pBase == nullptr)
            throw std::bad_alloc();
        chunk.m_bMapped = true;
    }
#endif
    if (chunk.m_pBase == nullptr)
        chunk.m_pBase = ::operator new (size, std::align_val_t{16});
    m_chunks.push_back(chunk);
    m_nReserved += size;
    if (m_nNextChunkSize < kLargestChunk)
        m_nNextChunkSize *= 2;
    return chunk;
}

void* CTableMemory::Allocate(std::size_t bytes, std::size_t alignment) {
    const auto next = reinterpret_cast<std::uintptr_t>(m_pNext);
    const std::uintptr_t aligned = (next + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
    if (m_pNext != nullptr && aligned <= reinterpret_cast<std::uintptr_t>(m_pEnd) &&
        bytes <= reinterpret_cast<std::uintptr_t>(m_pEnd) - aligned) {
        m_pNext = reinterpret_cast<unsigned char*>(aligned + bytes);
        return reinterpret_cast<void*>(aligned);
    }
    const Chunk chunk = NewChunk(bytes);
    auto* const base = static_cast<unsigned char*>(chunk.m_pBase);
    // A request that fills most of a chunk gets it alone; the current chunk's free space stays in
    // use for the small requests that follow.
    if (bytes > chunk.m_nSize / 2 && m_pNext != nullptr)
        return base;
    m_pNext = base + bytes;
    m_pEnd = base + chunk.m_nSize;
    return base;
}

void CTableMemory::GiveBackLast(const void* p, std::size_t bytes) noexcept {
    if (static_cast<const unsigned char*>(p) + bytes == m_pNext)
        m_pNext = const_cast<unsigned char*>(static_cast<const unsigned char*>(p));
}
