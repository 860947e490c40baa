// Copyright (c) 2026 The dtmf developers. MIT licence: see LICENSE.
// The shared library through dlopen: its exports only, and what its unload releases.
// The built shared library as a host meets it: loaded with dlopen, driven
// only through the symbols it exports, unloaded with dlclose.
//
// The program replaces the array forms of operator new and delete so that it
// can see, from outside, which buffers the library releases at unload and in
// which order.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dtmf.h"

#ifndef DTMF_LIBRARY_PATH
#error "DTMF_LIBRARY_PATH must name the built library"
#endif

// --- Allocation watch ----------------------------------------------------

namespace {
// Each array block carries its size in a header in front of it.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                 : sizeof(std::size_t);
constexpr int kMaxFreed = 4096;
bool g_watchFrees = false;
std::size_t g_freed[kMaxFreed];
int g_freedCount = 0;
long g_arrayAllocations = 0;

void* AllocateBlock(std::size_t size) noexcept
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof(size));
    ++g_arrayAllocations;
    return block + kHeader;
}

void ReleaseBlock(void* p) noexcept
{
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    if (g_watchFrees && g_freedCount < kMaxFreed) std::memcpy(&g_freed[g_freedCount++], block, sizeof(std::size_t));
    std::free(block);
}
}  // namespace

void* operator new[](std::size_t size)
{
    void* p = AllocateBlock(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(size); }
void operator delete[](void* p) noexcept { ReleaseBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { ReleaseBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ReleaseBlock(p); }

// --- The library ---------------------------------------------------------

namespace {

const char* const kExportNames[12] = {
    "DTMF_GetIDVersion",
    "DTMF_CreateCoder",
    "DTMF_GetOutputBufferSize",
    "DTMF_GenerateSignal",
    "DTMF_CreateDecoder",
    "DTMF_Decoder",
    "DTMF_IsReceiveBufferFull",
    "DTMF_GetReceiveBufferSizeInSymbols",
    "DTMF_GetNumberOfSymbolsInReceiveBuffer",
    "DTMF_GetSymbolInReceiveBuffer",
    "DTMF_PopSymbolFromReceiveBuffer",
    "DTMF_DeleteObject",
};

// The loaded library and the functions the tests call.
struct Library {
    void* handle = nullptr;
    decltype(&DTMF_GetIDVersion) GetIDVersion = nullptr;
    decltype(&DTMF_CreateCoder) CreateCoder = nullptr;
    decltype(&DTMF_GetOutputBufferSize) GetOutputBufferSize = nullptr;
    decltype(&DTMF_GenerateSignal) GenerateSignal = nullptr;
    decltype(&DTMF_CreateDecoder) CreateDecoder = nullptr;
    decltype(&DTMF_GetNumberOfSymbolsInReceiveBuffer) GetNumberOfSymbolsInReceiveBuffer = nullptr;
    decltype(&DTMF_DeleteObject) DeleteObject = nullptr;

    bool Open()
    {
        handle = dlopen(DTMF_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        return Bind(GetIDVersion, "DTMF_GetIDVersion") && Bind(CreateCoder, "DTMF_CreateCoder") &&
               Bind(GetOutputBufferSize, "DTMF_GetOutputBufferSize") &&
               Bind(GenerateSignal, "DTMF_GenerateSignal") && Bind(CreateDecoder, "DTMF_CreateDecoder") &&
               Bind(GetNumberOfSymbolsInReceiveBuffer, "DTMF_GetNumberOfSymbolsInReceiveBuffer") &&
               Bind(DeleteObject, "DTMF_DeleteObject");
    }

    int Close()
    {
        const int result = dlclose(handle);
        handle = nullptr;
        return result;
    }

    template <typename F>
    bool Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(handle, name));
        return function != nullptr;
    }
};

bool IsLoaded() { return dlopen(DTMF_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr; }

TEST(BlackBoxTest, LoadsWithTheVersionAndTwelveExports)
{
    Library lib;
    ASSERT_TRUE(lib.Open()) << dlerror();
    EXPECT_EQ(lib.GetIDVersion(), 0x03090400);
    for (const char* name : kExportNames) EXPECT_NE(dlsym(lib.handle, name), nullptr) << name;
    // Nothing of the implementation shows: not its C++ names, nor the
    // header-only helper.
    for (const char* hidden : {"_ZN4dtmf6ModuleEv", "_ZN4dtmf10cDTMFcoder6CreateEiPKiPK15cDTMFparameters",
                               "DTMF_DefaultParameters", "g_module"})
        EXPECT_EQ(dlsym(lib.handle, hidden), nullptr) << hidden;
    EXPECT_EQ(lib.Close(), 0);
    EXPECT_FALSE(IsLoaded());
}

TEST(BlackBoxTest, CoderThroughTheExports)
{
    Library lib;
    ASSERT_TRUE(lib.Open()) << dlerror();
    cDTMFparameters p;
    DTMF_DefaultParameters(&p);
    p.m_nSampleRate = 48000;
    p.m_nBytePerOUTSample = 4;
    const int32_t codes[] = {DTMF_SYMBOL_STAR, DTMF_SYMBOL_PAUSE, DTMF_SYMBOL_HASH};
    const int32_t coder = lib.CreateCoder(3, codes, &p);
    ASSERT_EQ(coder, 1);
    EXPECT_EQ(lib.GetOutputBufferSize(coder), 4 * 6 * 1920);
    const auto* samples = static_cast<const int32_t*>(lib.GenerateSignal(coder));
    ASSERT_NE(samples, nullptr);
    int32_t peak = 0;
    for (int i = 0; i < 6 * 1920; ++i) peak = std::max(peak, std::abs(samples[i]));
    EXPECT_GT(peak, 0.2 * 8388607);
    EXPECT_LT(peak, 2 * 0.1256 * 8388607);
    for (int i = 1920; i < 4 * 1920; ++i) ASSERT_EQ(samples[i], 0) << i;  // pause, pause code, pause
    EXPECT_EQ(lib.GenerateSignal(coder), samples);
    // Failure values across the boundary.
    EXPECT_EQ(lib.GetOutputBufferSize(0), -1);
    EXPECT_EQ(lib.GenerateSignal(-1), nullptr);
    EXPECT_EQ(lib.GetNumberOfSymbolsInReceiveBuffer(coder), -1);
    EXPECT_EQ(lib.CreateCoder(0, codes, nullptr), 0);
    EXPECT_EQ(lib.DeleteObject(coder), 1);
    EXPECT_EQ(lib.DeleteObject(coder), 0);
    EXPECT_EQ(lib.Close(), 0);
}

// Objects the host leaves behind are deleted when the library is unloaded,
// in slot order; a fresh load starts from handle 1 with the version set.
TEST(BlackBoxTest, UnloadDeletesTheObjectsLeftInSlotOrder)
{
    Library lib;
    ASSERT_TRUE(lib.Open()) << dlerror();
    const std::vector<int32_t> codes(8, DTMF_SYMBOL_1);
    const long allocationsBefore = g_arrayAllocations;
    ASSERT_EQ(lib.CreateCoder(1, codes.data(), nullptr), 1);
    ASSERT_EQ(lib.CreateCoder(2, codes.data(), nullptr), 2);
    ASSERT_EQ(lib.CreateCoder(3, codes.data(), nullptr), 3);
    ASSERT_EQ(lib.DeleteObject(2), 1);
    ASSERT_EQ(lib.CreateCoder(5, codes.data(), nullptr), 2);
    // The watch sees the library's buffers: a symbol list and an output
    // buffer per coder.
    ASSERT_GE(g_arrayAllocations - allocationsBefore, 8);

    g_freedCount = 0;
    g_watchFrees = true;
    EXPECT_EQ(lib.Close(), 0);
    g_watchFrees = false;
    EXPECT_FALSE(IsLoaded());

    // Slot order is 1, 5, 3 symbols; creation order would be 1, 3, 5.
    std::vector<std::size_t> symbolLists, outputs;
    for (int i = 0; i < g_freedCount; ++i) {
        if (g_freed[i] % 7056 == 0) outputs.push_back(g_freed[i]);
        if (g_freed[i] == 4 || g_freed[i] == 12 || g_freed[i] == 20) symbolLists.push_back(g_freed[i]);
    }
    EXPECT_EQ(symbolLists, (std::vector<std::size_t>{4, 20, 12}));
    EXPECT_EQ(outputs, (std::vector<std::size_t>{7056, 5 * 7056, 3 * 7056}));

    Library again;
    ASSERT_TRUE(again.Open()) << dlerror();
    EXPECT_EQ(again.GetIDVersion(), 0x03090400);
    EXPECT_EQ(again.GetOutputBufferSize(1), -1);
    EXPECT_EQ(again.CreateCoder(1, codes.data(), nullptr), 1);
    EXPECT_EQ(again.Close(), 0);
}

}  // namespace
