// A call engine bound to a channel lives as long as the channel can still call it, even
// after its owner (the application object) has let go of it: a request that arrives
// then is still answered, and the engine goes once the channel is closed.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "ipc/channel/ipc_manager.h"
#include "ipc/wire/pickle.h"
#include "ipc/engines/request_table.h"
#include "ipc/engines/ui_thread_combin.h"

namespace {

class NoHandlers : public zolv::RequestTable {
 public:
  bool dispatch(const zolv::ResolvedBrowser&, std::shared_ptr<zolv::Instruct>,
                std::shared_ptr<zolv::Instruct>) override {
    return false;
  }
};

// The host engine with an owner thread that takes no tasks, so every request it gets is
// answered with failure at once, on the read thread.
class WatchedEngine : public zolv::UIThreadCombin {
 public:
  explicit WatchedEngine(std::shared_ptr<std::atomic<bool>> gone)
      : UIThreadCombin(std::make_unique<NoHandlers>(),
                       zolv::OwnerThread{[](std::function<void()>) { return false; }, [] { return false; }}),
        gone_(std::move(gone)) {}
  ~WatchedEngine() override { *gone_ = true; }

 private:
  std::shared_ptr<std::atomic<bool>> gone_;
};

struct Reply {
  zolv::Event arrived{zolv::Event::kManual};
  zolv::Instruct message;
};

}  // namespace

TEST(EngineLifetime, ABoundEngineOutlivesItsOwnerUntilTheChannelCloses) {
  const std::wstring n = std::to_wstring(::GetCurrentProcessId());
  const std::wstring srv = L"\\\\.\\pipe\\srv_life_" + n, cli = L"\\\\.\\pipe\\cli_life_" + n;
  auto gone = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<zolv::IPCUnit> host = ipcManager.createUnit(srv, cli);
  std::shared_ptr<zolv::IPCUnit> page = ipcManager.createUnit(cli, srv);
  auto reply = std::make_shared<Reply>();
  page->setOnMessage([reply](const char* bytes, size_t length) {
    zolv::Pickle pickle(bytes, length);
    if (zolv::Instruct::readPickle(pickle, reply->message)) reply->arrived.set();
  });
  {
    CefRefPtr<WatchedEngine> engine(new WatchedEngine(gone));
    zolv::bindUnitToUICombin(host, engine.get());
  }  // the owner's reference is gone
  EXPECT_FALSE(*gone) << "the engine went while a channel still routes to it";

  zolv::Instruct request;
  request.setName("getSoftwareAttribute");
  request.kind = zolv::kInstructTwoWay;
  request.transactionId = 4242;
  request.requestId = 777;
  request.browserId = 3;
  zolv::Pickle pickle;
  zolv::Instruct::writePickle(request, pickle);
  ASSERT_TRUE(page->send(pickle.data(), pickle.size()));
  ASSERT_TRUE(reply->arrived.wait(30000)) << "the request was not answered";
  EXPECT_EQ(zolv::kInstructReply, reply->message.kind);
  EXPECT_EQ(4242, reply->message.transactionId);
  EXPECT_EQ(777, reply->message.requestId);
  EXPECT_FALSE(reply->message.success);

  host->close();
  EXPECT_TRUE(*gone) << "closing the channel did not let go of the engine";
  ipcManager.removeUnit(host->id());
  ipcManager.removeUnit(page->id());
}
