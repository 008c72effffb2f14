#pragma once

// DOVADUDE_ADDRESS_SANITIZER is set in builds under AddressSanitizer, which reserves terabytes of
// address space for itself: a process under it cannot be given a lowered address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define DOVADUDE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOVADUDE_ADDRESS_SANITIZER 1
#endif
#endif
