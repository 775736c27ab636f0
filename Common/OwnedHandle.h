// Owners of the handles the console programs open: each releases its handle
// when it goes out of scope, so that an early return cannot leak one.
#ifndef COMMON_OWNED_HANDLE_H
#define COMMON_OWNED_HANDLE_H

#include <windows.h>

// A handle of the kind `Kind` describes (its type, the value that stands for
// none, and the call that releases it); moves, never copies.
template <typename Kind> class Owned {
public:
    typedef typename Kind::Type Type;

    explicit Owned(Type handle = Kind::None()) : handle_(handle) {}
    ~Owned() { Reset(Kind::None()); }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    Owned(Owned &&other) noexcept : handle_(other.handle_) { other.handle_ = Kind::None(); }

    Type Get() const { return handle_; }
    BOOL IsValid() const { return handle_ != Kind::None(); }

    // Releases the handle held, if any, and holds `handle`.
    void Reset(Type handle)
    {
        if (handle_ != Kind::None())
            Kind::Release(handle_);
        handle_ = handle;
    }

private:
    Type handle_;
};

// CreateFileW and CreateToolhelp32Snapshot: INVALID_HANDLE_VALUE for none.
struct FileHandleKind {
    typedef HANDLE Type;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Release(HANDLE handle) { CloseHandle(handle); }
};
typedef Owned<FileHandleKind> OwnedFile;

// OpenProcess, CreateProcessW's process and thread: NULL for none.
struct KernelHandleKind {
    typedef HANDLE Type;
    static HANDLE None() { return NULL; }
    static void Release(HANDLE handle) { CloseHandle(handle); }
};
typedef Owned<KernelHandleKind> OwnedKernelHandle;

// FindFirstFileW.
struct FindHandleKind {
    typedef HANDLE Type;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static void Release(HANDLE handle) { FindClose(handle); }
};
typedef Owned<FindHandleKind> OwnedFind;

// LoadLibraryExW, a system DLL or a program read as data.
struct ModuleHandleKind {
    typedef HMODULE Type;
    static HMODULE None() { return NULL; }
    static void Release(HMODULE module) { FreeLibrary(module); }
};
typedef Owned<ModuleHandleKind> OwnedModule;

// Calls `release` once when it goes out of scope: for what a call looked up at
// run time releases (crypt32's stores, messages and certificates).
template <typename Release> class ReleasedAtExit {
public:
    explicit ReleasedAtExit(Release release) : release_(release) {}
    ~ReleasedAtExit() { release_(); }
    ReleasedAtExit(const ReleasedAtExit &) = delete;
    ReleasedAtExit &operator=(const ReleasedAtExit &) = delete;

private:
    Release release_;
};

#endif
