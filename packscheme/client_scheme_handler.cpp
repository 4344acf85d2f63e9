/*
 * Serves one request from memory. ProcessRequest decodes the address, loads the whole entry and
 * picks its type; GetResponseHeaders then reports type and size, and ReadResponse hands the bytes
 * out piece by piece. They share data_, mimeType_ and offset_, so headers and reads have something
 * to give only after ProcessRequest has returned true.
 */
#include "packscheme/client_scheme_handler.h"

#include <algorithm>
#include <cstring>

#include "packscheme/mime_table.h"
#include "packscheme/pack_address.h"
#include "platform/pack/quorvex.h"

namespace scheme_test {

namespace {

// Copies a whole entry out of the pack library's buffer and gives the buffer back.
bool readEntry(const std::wstring& packPath, const std::wstring& entryPath, std::string& bytes) {
  void* data = nullptr;
  int size = 0;
  if (!packReadEntry(packPath.c_str(), entryPath.c_str(), &data, &size)) return false;
  // Size 0 counts as a good read of an empty entry; a negative size, or a null buffer with a
  // positive size, fails the request.
  const bool usable = size >= 0 && (data || size == 0);
  if (usable) bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
  packFreeData(data);
  return usable;
}

}  // namespace

bool ClientSchemeHandler::ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
  PackAddress address;
  if (!splitPackAddress(request->GetURL().ToString(), address)) return false;
  const bool read = readEntry(address.packPath, address.entryPath, data_);
  mimeType_ = mimeTypeOf(extensionOf(address.entryPath));
  if (!read) return false;
  callback->Continue();
  return true;
}

void ClientSchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                                             CefString& redirectUrl) {
  response->SetMimeType(mimeType_);
  response->SetStatus(200);
  response_length = static_cast<int64>(data_.size());
}

bool ClientSchemeHandler::ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                                       CefRefPtr<CefCallback> callback) {
  bytes_read = 0;
  if (offset_ >= data_.size() || bytes_to_read <= 0) return false;
  // With 10 bytes stored and room for 4, successive calls give 4, 4 and 2 bytes, and the next
  // returns false.
  const size_t count = std::min(static_cast<size_t>(bytes_to_read), data_.size() - offset_);
  std::memcpy(data_out, data_.data() + offset_, count);
  offset_ += count;
  bytes_read = static_cast<int>(count);
  return true;
}

}  // namespace scheme_test
