/*
 * Gives a control the name a screen reader speaks. SetAccessibleName keeps one heap UTF-16 string
 * per control, both as a window property, so a later call can find and replace it, and as the data
 * of a window subclass. For each WM_GETOBJECT that asks for the client object, the subclass wraps
 * the system's standard accessible object in NamedAccessible. That wrapper answers the control's
 * own name from the string and passes every other call to the standard object. On WM_NCDESTROY the
 * subclass removes itself and the property and frees the string, so the name lasts exactly as long
 * as the control.
 */
#include "ui/win32/AccessibleName.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>

#include "ui/win32/Utf.h"

namespace ui::win32 {

namespace {

// Together with NamedProc, this identifies the subclass to both SetWindowSubclass and
// RemoveWindowSubclass.
constexpr UINT_PTR kNameSubclass = 2;
// Where the control keeps its name, for a new one to find it.
constexpr wchar_t kNameProperty[] = L"Orb42AccessibleName";

// The system's standard object for the control, with its name in place of the one the system
// would give. Asked for other interfaces (IEnumVARIANT for a list's entries, IOleWindow), it
// hands out the standard object's own.
class NamedAccessible final : public IAccessible {
 public:
  // The wrapper takes over the one reference the caller holds on standard and releases it in the
  // destructor; the name is kept as its own copy.
  NamedAccessible(IAccessible* standard, std::wstring name)
      : standard_(standard), name_(std::move(name)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
        riid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // For any other interface the standard object's own is handed out, and its reference count is
    // the standard object's, not this wrapper's.
    return standard_->QueryInterface(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The destructor is private, so the object can only end here, when the last reference goes.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument) override {
    return standard_->Invoke(id, riid, locale, flags, params, result, exception, argument);
  }

  // IAccessible: the name of the control itself is ours; its entries keep theirs.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    // The name is replaced only for the control itself; a child id such as a list entry, or a
    // VARIANT that is not VT_I4, gets the standard object's answer.
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accName(child, name);
    *name = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    return standard_->get_accChild(child, dispatch);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return standard_->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { standard_->Release(); }
  IAccessible* standard_;
  std::wstring name_;
  // The count starts at 1, which is the reference held by whoever made the object.
  std::atomic<ULONG> references_{1};
};

// The name lives with the control's subclass, and goes with the control.
LRESULT CALLBACK NamedProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
  // The data is the string made by SetAccessibleName; the property holds the same pointer.
  auto* name = reinterpret_cast<std::wstring*>(data);
  // Only the client object is answered here; any other object id, or a failed
  // CreateStdAccessibleObject, falls through to the default handling.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&standard)))) {
      auto* named = new NamedAccessible(standard, *name);
      // LresultFromObject takes its own reference for the client: the count goes from 1 to 2, then
      // Release brings it back to 1, held by the client alone.
      const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, named);
      named->Release();
      return result;
    }
  } else if (message == WM_NCDESTROY) {
    // The subclass is removed before the string is freed, so no later message reaches NamedProc
    // with a freed pointer.
    RemoveWindowSubclass(control, NamedProc, kNameSubclass);
    RemovePropW(control, kNameProperty);
    delete name;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

void SetAccessibleName(HWND control, const std::string& utf8) {
  // A null control is ignored.
  if (control == nullptr) return;
  std::wstring wide = Widen(utf8);
  // When the control already has a name, the same string is updated in place, and the subclass
  // sees the change through its shared pointer. Setting the same text twice sends no event the
  // second time.
  if (auto* name = static_cast<std::wstring*>(GetPropW(control, kNameProperty))) {
    if (*name == wide) return;
    *name = std::move(wide);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
    return;
  }
  auto* name = new std::wstring(std::move(wide));
  // If either the property or the subclass cannot be set, both are undone and the string is freed.
  // The control then keeps the system's default name.
  if (!SetPropW(control, kNameProperty, name) ||
      !SetWindowSubclass(control, NamedProc, kNameSubclass, reinterpret_cast<DWORD_PTR>(name))) {
    RemovePropW(control, kNameProperty);
    delete name;
  }
}

}  // namespace ui::win32
