/*
 * Base COM object: QueryInterface answers IUnknown and IDispatch itself and passes any other
 * interface id to the Interface hook. A hook result of null gives E_NOINTERFACE, and success adds
 * a reference. The base dispatch methods report no type info, resolve no names and find no
 * members. A process-wide atomic counter rises in each constructor and falls in each destructor,
 * so Live_Objects reports how many objects exist now.
 */
#include "browser/object.h"

namespace browser {
namespace {
std::atomic<int64_t> live_objects{0};
}

Object::Object() {
  ++live_objects;
}
Object::~Object() {
  --live_objects;
}

HRESULT Object::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = iid == IID_IUnknown || iid == IID_IDispatch ? static_cast<IDispatch*>(this) : Interface(iid);
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG Object::Release() {
  const ULONG left = --references_;
  // The object deletes itself when the count reaches zero, so a caller must not touch it after its
  // last Release.
  if (left == 0) delete this;
  return left;
}

HRESULT Object::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT Object::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT Object::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  if (ids)
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT Object::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

int64_t Object::Live_Objects() {
  return live_objects;
}

}  // namespace browser
