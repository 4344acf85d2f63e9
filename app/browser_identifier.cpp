/*
 * Maps each browser id to a record holding the browser and its answer, so an id must be added
 * before an answer can be stored, and removal drops both.
 */
#include "app/browser_identifier.h"

BrowserIdentifier browserIdentifier;

bool BrowserIdentifier::addBrowser(int32_t browserId, CefRefPtr<CefBrowser> browser) {
  return browsers_.emplace(browserId, new BrowserProty(browser)).second;
}

CefRefPtr<CefBrowser> BrowserIdentifier::getBrowser(int32_t browserId) {
  auto it = browsers_.find(browserId);
  return it == browsers_.end() ? nullptr : it->second->browser;
}

// An unknown id gives the same value as a browser still waiting for its answer.
int BrowserIdentifier::getRegisterAnswer(int32_t browserId) {
  auto it = browsers_.find(browserId);
  return it == browsers_.end() ? kRegisterNone : it->second->registerAnswer;
}

bool BrowserIdentifier::setRegisterAnswer(int32_t browserId, int answer) {
  auto it = browsers_.find(browserId);
  if (it == browsers_.end()) return false;
  it->second->registerAnswer = answer;
  return true;
}

bool BrowserIdentifier::removeBrowser(int32_t browserId) { return browsers_.erase(browserId) != 0; }

// On a miss both outputs stay untouched; either pointer may be null when the caller does not need
// it.
bool BrowserIdentifier::findBrowser(int32_t browserId, CefRefPtr<CefBrowser>* browser, int* unitId) {
  auto it = browsers_.find(browserId);
  if (it == browsers_.end()) return false;
  if (browser) *browser = it->second->browser;
  if (unitId) *unitId = 0;
  return true;
}
