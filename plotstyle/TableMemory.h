#pragma once

#include <cstddef>
#include <vector>

// The memory of one loaded table: its record blocks and its texts, handed out from large chunks
// and released all at once with the table. A load of a hundred thousand styles then makes a
// handful of allocations instead of several hundred thousand, and on Linux the large chunks are
// backed by 2 MiB pages: a fresh process fills its table with a few dozen page faults instead of
// several thousand, which on a virtual machine cost more than the whole parse.
class CTableMemory {
public:
    CTableMemory() = default;
    CTableMemory(const CTableMemory&) = delete;
    CTableMemory& operator=(const CTableMemory&) = delete;
    ~CTableMemory();

    // `bytes` of uninitialised memory aligned to `alignment` (a power of two, at most 16); valid
    // until the memory is destroyed. Throws std::bad_alloc.
    void* Allocate(std::size_t bytes, std::size_t alignment);
    // Gives back the most recent allocation, `bytes` long at `p`, if nothing came after it;
    // otherwise does nothing.
    void GiveBackLast(const void* p, std::size_t bytes) noexcept;

    // From now on, a request that would take the bytes taken from the system past `bytes` throws
    // std::bad_alloc instead.
    void SetLimit(std::size_t bytes) noexcept { m_nLimit = bytes; }
    // Bytes taken from the system.
    std::size_t GetReservedBytes() const { return m_nReserved; }

private:
    struct Chunk {
        void* m_pBase;
        std::size_t m_nSize;
        bool m_bMapped; // from the system's page allocator rather than the heap
    };
    Chunk NewChunk(std::size_t minimum);

    std::vector<Chunk> m_chunks;
    unsigned char* m_pNext = nullptr; // free space of the current chunk
    unsigned char* m_pEnd = nullptr;
    std::size_t m_nNextChunkSize = 16 * 1024;
    std::size_t m_nReserved = 0;
    std::size_t m_nLimit = static_cast<std::size_t>(-1);
};
