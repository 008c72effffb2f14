#pragma once

#include <cstddef>

// While one lives, every allocation through operator new of at least the given size fails with
// std::bad_alloc, as allocations fail when memory runs out; smaller ones go on as usual. The test
// program that links AllocationLimit.cpp has its operator new and delete replaced for this.
class CAllocationLimit {
public:
    explicit CAllocationLimit(std::size_t nFailFrom);
    ~CAllocationLimit();
    CAllocationLimit(const CAllocationLimit&) = delete;
    CAllocationLimit& operator=(const CAllocationLimit&) = delete;

private:
    std::size_t m_nBefore;
};
