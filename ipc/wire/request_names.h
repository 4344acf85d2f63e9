#pragma once
// Requests named by a constant rather than by their sending method.
namespace zolv {
constexpr char kRegisterBrowser[] = "RegisterBrowser";
constexpr char kCloseBrowser[] = "closeBrowser";
constexpr char kInjectJS[] = "injectJS";
}  // namespace zolv
