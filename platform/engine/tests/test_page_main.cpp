// A page-process program for browser_subprocess_path: it only runs the page side.
#include "test_app.h"

int main() {
  int code = yrqtest::runIfPageProcess();
  return code >= 0 ? code : 3;  // started as no page process: an error for the tests
}
