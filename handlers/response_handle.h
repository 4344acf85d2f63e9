#pragma once
// A table of named request handlers, keyed by the name hash of "rsp_" + request name.
// Filled by the constructor of a derived table and only read afterwards; each table is
// used by its owner thread alone, so it takes no lock.
#include <memory>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

#include "ipc/engines/browser_lookup.h"
#include "ipc/engines/request_table.h"
#include "ipc/wire/instruct.h"
#include "ipc/wire/name_table.h"
#include "yrq_browser.h"

class ResponseHandle : public zolv::RequestTable {
 public:
  // Called with the request's browser as the engine resolved it.
  typedef boost::function<bool(const zolv::ResolvedBrowser&, std::shared_ptr<zolv::Instruct>,
                               std::shared_ptr<zolv::Instruct>)>
      Handler;

  ~ResponseHandle() override;

  // The result of the request's handler; false when no handler (or an empty one) is
  // registered under the hash of "rsp_" + the request's name.
  bool dispatch(const zolv::ResolvedBrowser& target, std::shared_ptr<zolv::Instruct> request,
                std::shared_ptr<zolv::Instruct> reply) override;

  bool hasHandler(const char* key) const { return handlers_.contains(key); }

 protected:
  // Registers `method` of the derived table under the hash of `key`. A hash already
  // present keeps its first handler.
  template <class Table>
  void registerHandler(const char* key,
                       bool (Table::*method)(const zolv::ResolvedBrowser&, std::shared_ptr<zolv::Instruct>,
                                             std::shared_ptr<zolv::Instruct>)) {
    using namespace boost::placeholders;
    insertHandler(key, Handler(boost::bind(method, static_cast<Table*>(this), _1, _2, _3)));
  }
  // Registers `method` as the handler of the request of that layout (requests_to_host.h,
  // requests_to_page.h): under its handler key.
  template <class Table, class Layout>
  void serve(const Layout& request, bool (Table::*method)(const zolv::ResolvedBrowser&, std::shared_ptr<zolv::Instruct>,
                                                          std::shared_ptr<zolv::Instruct>)) {
    registerHandler(request.handlerKey().c_str(), method);
  }
  void insertHandler(const char* key, Handler handler) { handlers_.add(key, std::move(handler)); }

  zolv::NameTable<Handler> handlers_;
};
