// Export macro of libYRQ.dll: the DLL builds with YRQ_BUILDING, clients import.
#pragma once

#if defined(YRQ_BUILDING)
#define YRQ_EXPORT __declspec(dllexport)
#else
#define YRQ_EXPORT __declspec(dllimport)
#endif
