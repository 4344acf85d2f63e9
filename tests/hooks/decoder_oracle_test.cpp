// The length decoder against the GNU disassembler over real 32-bit Windows code: Wine's
// own DLLs, which are the code the clock hooks patch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "x86_length.h"

using tessark::hooks::decodeInstruction;

namespace {

const char* const kObjdump = "i686-w64-mingw32-objdump";
const char* const kDllFolder = "/usr/lib/i386-linux-gnu/wine/i386-windows/";
const char* const kDlls[] = {"winmm.dll", "kernel32.dll", "ntdll.dll"};

struct Disassembly {
  std::vector<uint8_t> bytes;  // the code, in order
  std::vector<size_t> starts;  // where objdump starts each instruction
  std::vector<std::string> mnemonics;
};

// Parses `objdump -d -w`: "  addr:\t<hex bytes> \t<mnemonic ...>". Section gaps are
// kept apart by an instruction start of their own, so decoding never runs across them.
bool disassemble(const std::string& path, Disassembly* out) {
  const std::string command = std::string(kObjdump) + " -d -w --no-addresses " + path + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    const char* p = line;
    if (*p != '\t') continue;
    ++p;
    std::vector<uint8_t> bytes;
    unsigned value;
    int used;
    while (sscanf(p, "%2x%n", &value, &used) == 1 && used == 2 && (p[2] == ' ' || p[2] == '\t')) {
      bytes.push_back(uint8_t(value));
      p += 3;
    }
    if (bytes.empty()) continue;
    while (*p == ' ' || *p == '\t') ++p;
    std::string mnemonic(p);
    mnemonic = mnemonic.substr(0, mnemonic.find_first_of(" \n"));
    out->starts.push_back(out->bytes.size());
    out->mnemonics.push_back(mnemonic);
    out->bytes.insert(out->bytes.end(), bytes.begin(), bytes.end());
  }
  return pclose(pipe) == 0 && !out->starts.empty();
}

TEST(X86LengthOracle, AgreesWithTheDisassemblerOnWineCode) {
  for (const char* dll : kDlls) {
    const std::string path = std::string(kDllFolder) + dll;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      fclose(f);
    } else {
      GTEST_SKIP() << "no " << path;
    }
    Disassembly d;
    ASSERT_TRUE(disassemble(path, &d)) << "cannot run " << kObjdump << " on " << path;
    size_t compared = 0, disagreements = 0;
    for (size_t i = 0; i + 1 < d.starts.size(); ++i) {
      const size_t at = d.starts[i];
      const size_t length = d.starts[i + 1] - at;
      const std::string& m = d.mnemonics[i];
      // Not instructions, or ones objdump glues to an x87 op (fwait is an instruction).
      if (m == "(bad)" || m == ".byte" || d.bytes[at] == 0x9B) continue;
      const auto in = decodeInstruction(d.bytes.data() + at, d.bytes.size() - at);
      ++compared;
      if (in.length != length && ++disagreements <= 10)
        ADD_FAILURE() << dll << ": " << m << " at byte " << at << ": " << in.length << " bytes, objdump says "
                      << length;
    }
    EXPECT_EQ(disagreements, 0u) << dll;
    EXPECT_GT(compared, 10000u) << dll;
  }
}

}  // namespace
