#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_TEST_ASAN 1
#endif
#endif

#ifdef QM_TEST_ASAN
// The leak check's tracer dies scanning a GL driver's dynamic TLS block when the runtime
// intercepts __tls_get_addr (see withoutTlsInterceptor in engine/ProgramRun.cpp).
// ASAN_OPTIONS from the environment still apply over this.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    // Headless unless the environment names the drivers.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
