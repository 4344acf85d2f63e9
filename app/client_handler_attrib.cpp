// ClientHandler::queryElementAttrib: the two-way request for the "data-nc" value under a
// point of a view. UI thread.
#include <windows.h>

#include "app/client_app.h"
#include "app/client_handler.h"
#include "ipc/instruct.h"
#include "ipc/method_name.h"
#include "ipc/ui_thread_combin.h"

bool ClientHandler::queryElementAttrib(int x, int y, int screenX, int screenY, std::wstring& value) {
  // Written on this thread only, so read without the lock.
  if (!firstBrowser || !clientApp) return false;
  zolv::Instruct request;
  request.setName(zolv::methodNameOf("ClientHandler::queryElementAttrib"));
  request.values.appendInt(x);
  request.values.appendInt(y);
  request.values.appendInt(screenX);
  request.values.appendInt(screenY);
  request.values.appendDouble(GetMessageTime() / 1000.0);
  zolv::InstructPtr reply;
  clientApp->getUIThreadCombin()->invokeSync(firstBrowser, &request, &reply);
  if (!reply) return false;
  if (reply->values.size() > 0) value = reply->values.getWString(0);
  return reply->success;
}
