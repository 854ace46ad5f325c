#pragma once
// Export and import of the utility library's classes (p2utilL8.dll).
#if defined(P2UTIL_BUILD)
#define P2UTIL_API __declspec(dllexport)
#else
#define P2UTIL_API __declspec(dllimport)
#endif
