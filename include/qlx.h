/* The QLX compile entry: compiles one BASIC program for a PIC into assembler source and the
   macro file it includes. Exported by libqlx; the qlx console program calls the same entry. */
#ifndef QLX_H
#define QLX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define QLX_CALL __stdcall
#define QLX_EXPORT __declspec(dllexport)
#else
#define QLX_CALL
#define QLX_EXPORT __attribute__((visibility("default")))
#endif

/* Notification callback; stored by the entry, never called by a compile. */
typedef int(QLX_CALL* QLXNotify)(void);

/* Result: 0 success, -1 errors were reported (or an argument is missing or empty),
   -3 the keyword tables could not be loaded. Calls must not overlap. */
QLX_EXPORT int32_t QLX_CALL QLXCompile(const char* program, const char* source, const char* asmFile,
                                       const char* macFile, const char* errorFile, const char* assembler,
                                       const char* processor, const char* library, const char* macroFile,
                                       const char* includePaths, const char* banner, uint32_t flags,
                                       QLXNotify notify);

/* The RAM of the last compile: the bytes of the processor file's BANK ranges and the bytes its
   variables take there or at fixed addresses. 0, or -1 when no compile has placed variables. */
QLX_EXPORT int32_t QLX_CALL QLXRamUse(int32_t* used, int32_t* available);

#ifdef __cplusplus
}
#endif

#endif
