// The members of wrapVorn::CWebkitControl as hosts built with the platform's own compiler
// call them: thiscall (the object in ECX, the callee pops the arguments), constructors
// answering the object, and one table of virtual functions whose only entry is the
// deleting destructor. tessark.def exports each under the decorated name that compiler
// gives the member; the cross compiler's own conventions differ, so they are written here
// as plain functions.
//
// Objects the host allocates with new are freed here with the process heap, where the
// platform compiler's runtime allocates them.
#include <windows.h>

#include "webcontrol/webkit_control.h"

#define WEBKIT_CONTROL_MEMBER extern "C" __attribute__((thiscall))

using wrapVorn::CChromeiumBrowserControl;
using wrapVorn::CWebkitControl;

// The table the host's objects point at, exported as data. The word before it is where
// that compiler keeps a pointer to the class's type information: none here.
__asm__(
    ".section .rdata,\"dr\"\n"
    "\t.balign 4\n"
    "\t.long 0\n"
    "\t.globl _webkitControlVftable\n"
    "_webkitControlVftable:\n"
    "\t.long _webkitControlDeletingDestructor\n"
    "\t.text\n");
extern "C" const void* const webkitControlVftable[1];

namespace {

// Flags of the deleting destructor.
const unsigned kFreeMemory = 1;
const unsigned kArray = 2;  // `this` is the first element; the element count is the word before it

void freeHostBlock(void* block) { HeapFree(GetProcessHeap(), 0, block); }

void destroy(CWebkitControl* self) {
  CChromeiumBrowserControl* impl = self->impl;
  self->impl = nullptr;
  if (impl) impl->release();
}

}  // namespace

// wrapVorn::CWebkitControl::CWebkitControl()
WEBKIT_CONTROL_MEMBER CWebkitControl* webkitControlConstruct(CWebkitControl* self) {
  self->vftable = webkitControlVftable;
  self->impl = CChromeiumBrowserControl::create();
  return self;
}

// wrapVorn::CWebkitControl::CWebkitControl(const CWebkitControl&): shares the other's impl.
WEBKIT_CONTROL_MEMBER CWebkitControl* webkitControlCopy(CWebkitControl* self, const CWebkitControl* other) {
  self->vftable = webkitControlVftable;
  self->impl = other->impl;
  if (self->impl) self->impl->addRef();
  return self;
}

// wrapVorn::CWebkitControl::operator=(const CWebkitControl&): shares the other's impl and
// lets go of its own, which goes when no other object refers to it.
WEBKIT_CONTROL_MEMBER CWebkitControl* webkitControlAssign(CWebkitControl* self, const CWebkitControl* other) {
  CChromeiumBrowserControl* previous = self->impl;
  if (other->impl) other->impl->addRef();
  self->impl = other->impl;
  if (previous) previous->release();
  return self;
}

// wrapVorn::CWebkitControl::~CWebkitControl(): leaves the browser open.
WEBKIT_CONTROL_MEMBER void webkitControlDestruct(CWebkitControl* self) { destroy(self); }

// The table's entry: destroys one object, or with kArray the elements of an array made
// with new[], then frees the memory when asked.
WEBKIT_CONTROL_MEMBER void* webkitControlDeletingDestructor(CWebkitControl* self, unsigned flags) {
  if (flags & kArray) {
    size_t* count = reinterpret_cast<size_t*>(self) - 1;
    for (size_t i = *count; i > 0; --i) destroy(self + i - 1);
    if (flags & kFreeMemory) freeHostBlock(count);
    return count;
  }
  destroy(self);
  if (flags & kFreeMemory) freeHostBlock(self);
  return self;
}

// HWND wrapVorn::CWebkitControl::AttachHwnd(HWND, const wchar_t*)
WEBKIT_CONTROL_MEMBER HWND webkitControlAttachHwnd(CWebkitControl* self, HWND parent, const wchar_t* url) {
  return self->impl ? self->impl->attach(parent, url) : nullptr;
}

// void wrapVorn::CWebkitControl::handle_size(HWND)
WEBKIT_CONTROL_MEMBER void webkitControlHandleSize(CWebkitControl* self, HWND parent) {
  if (self->impl) self->impl->resize(parent);
}

// void wrapVorn::CWebkitControl::handle_SetForce()
WEBKIT_CONTROL_MEMBER void webkitControlHandleSetForce(CWebkitControl* self) {
  if (self->impl) self->impl->setFocus();
}
