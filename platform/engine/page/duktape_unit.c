/* Duktape, compiled into the engine. Its Date clock reads the page clock, so that
   hooks on the system clocks reach new Date() and Date.now alike. */
#include <windows.h>

void yrq_page_date_file_time(FILETIME* out);
void yrq_page_date_system_time(SYSTEMTIME* out);
#define GetSystemTimeAsFileTime yrq_page_date_file_time
#define GetSystemTime yrq_page_date_system_time

#include "duktape.c"
