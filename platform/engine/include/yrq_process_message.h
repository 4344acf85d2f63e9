// Messages between the host and a page process.
#pragma once

#include "yrq_values.h"

class CefProcessMessage : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefProcessMessage> Create(const CefString& name);

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefRefPtr<CefProcessMessage> Copy() = 0;
  virtual CefString GetName() = 0;
  virtual CefRefPtr<CefListValue> GetArgumentList() = 0;
};
