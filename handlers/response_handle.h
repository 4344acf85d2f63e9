#pragma once
// A table of named request handlers, keyed by the name hash of "rsp_" + request name.
// Filled by the constructor of a derived table and only read afterwards; each table is
// used by its owner thread alone, so it takes no lock.
#include <cstdint>
#include <map>
#include <memory>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

#include "ipc/wire/instruct.h"
#include "yrq_browser.h"

class ResponseHandle {
 public:
  // The browser may be empty where the caller's registry holds no engine object for it.
  typedef boost::function<bool(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct>, std::shared_ptr<zolv::Instruct>)>
      Handler;

  virtual ~ResponseHandle();

  // The result of the request's handler; false when no handler (or an empty one) is
  // registered under the hash of "rsp_" + the request's name.
  bool dispatch(CefRefPtr<CefBrowser> browser, std::shared_ptr<zolv::Instruct> request,
                std::shared_ptr<zolv::Instruct> reply);

  bool hasHandler(const char* key) const;

 protected:
  // Registers `method` of the derived table under the hash of `key`. A hash already
  // present keeps its first handler.
  template <class Table>
  void registerHandler(const char* key, bool (Table::*method)(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct>,
                                                              std::shared_ptr<zolv::Instruct>)) {
    using namespace boost::placeholders;
    insertHandler(key, Handler(boost::bind(method, static_cast<Table*>(this), _1, _2, _3)));
  }
  void insertHandler(const char* key, Handler handler);

  std::map<uint32_t, Handler> handlers;
};
