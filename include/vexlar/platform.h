/* Calling convention, linkage and compile-time checks shared by the public headers.
   Every header here compiles as C (C11) and as C++. */
#ifndef VEXLAR_PLATFORM_H
#define VEXLAR_PLATFORM_H

/* Entry points use the standard Windows calling convention in the 32-bit DLL. */
#if defined(_WIN32) && !defined(_WIN64)
#define VX_CALL __stdcall
#else
#define VX_CALL
#endif

#ifdef __cplusplus
#define VX_EXTERN_C extern "C"
#define VX_NOEXCEPT noexcept
#define VX_STATIC_ASSERT(condition) static_assert(condition, #condition)
#else
#define VX_EXTERN_C
#define VX_NOEXCEPT
#define VX_STATIC_ASSERT(condition) _Static_assert(condition, #condition)
#endif

/* The DLL exports its entry points through a module-definition file with undecorated
   names; the shared library of other platforms exports only these symbols. */
#if defined(_WIN32)
#define VX_API VX_EXTERN_C
#else
#define VX_API VX_EXTERN_C __attribute__((visibility("default")))
#endif

/* The wire layouts hold only on a 32-bit target, where pointers take 4 bytes. */
#if defined(_WIN32) && !defined(_WIN64)
#define VX_WIRE_LAYOUT 1
#else
#define VX_WIRE_LAYOUT 0
#endif

#endif
