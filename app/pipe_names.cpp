/*
 * Makes the names of a pipe pair from random tags and a running number. Both names of a pair carry
 * the same number, but each draws its own tag, so one name can't be derived from the other. The
 * counters have no lock.
 */
#include "app/pipe_names.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz";
// 25, not 26: peers have always drawn from a to y.
const int kLetterModulus = 25;
const int kTagLength = 3;
const size_t kNameChars = 64;  // with the terminating zero
const wchar_t kServerFormat[] = L"\\\\.\\pipe\\srv_%s_%d";
const wchar_t kClientFormat[] = L"\\\\.\\pipe\\cli_%s_%d";

int pipePairCounter = 0;
int pipeTagCounter = 0;

std::wstring formatName(const wchar_t* format, const std::wstring& tag, int n) {
  wchar_t name[kNameChars] = {};
  _snwprintf_s(name, kNameChars, _TRUNCATE, format, tag.c_str(), n);
  return name;
}

}  // namespace

std::wstring randomPipeTag() {
  ++pipeTagCounter;
  // The draw counter keeps two draws within one second, as for the two names of a pair, from
  // getting the same seed and so the same letters.
  const unsigned seed = static_cast<unsigned>(_time64(nullptr)) + static_cast<unsigned>(pipeTagCounter) +
                        static_cast<unsigned>(GetCurrentProcessId());
  srand(seed);
  std::wstring tag;
  for (int i = 0; i < kTagLength; ++i) tag += kLetters[rand() % kLetterModulus];
  return tag;
}

PipePairNames nextPipePairNames() {
  const int n = ++pipePairCounter;
  PipePairNames names;
  names.server = formatName(kServerFormat, randomPipeTag(), n);
  names.client = formatName(kClientFormat, randomPipeTag(), n);
  return names;
}
