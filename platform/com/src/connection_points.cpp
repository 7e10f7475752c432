/*
 * Implements a connection point that keeps advised sinks in a map from cookie to the event
 * interface obtained from each sink, and calls them when its owner fires an event. Advise adds a
 * map entry holding one reference, while Unadvise and the destructor release it. Fire walks a
 * counted snapshot, so sinks may change the map while being called. Reference counting is
 * forwarded to the container.
 */
#include "com/connection_points.h"

#include <vector>

namespace com {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID events)
    : container_(container), events_(events) {}

ConnectionPoint::~ConnectionPoint() {
  for (auto& [cookie, sink] : sinks_) sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef() {
  // container_ is dereferenced on every count change, so it must be non-null for the point's whole
  // life.
  return container_->AddRef();
}

ULONG ConnectionPoint::Release() {
  return container_->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = events_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = container_;
  container_->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  void* events = nullptr;
  // The reference gained by QueryInterface is the one the map keeps until Unadvise or destruction.
  if (FAILED(sink->QueryInterface(events_, &events)) || !events) return CONNECT_E_CANNOTCONNECT;
  *cookie = next_cookie_++;
  sinks_[*cookie] = static_cast<IDispatch*>(events);
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  auto found = sinks_.find(cookie);
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = found->second;
  sinks_.erase(found);
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

void ConnectionPoint::Fire(DISPID member, DISPPARAMS* parameters) {
  std::vector<std::pair<DWORD, IDispatch*>> snapshot;
  for (auto& [cookie, sink] : sinks_) {
    // Each sink gains a reference first, so it stays alive through its call even if it is
    // unadvised and released meanwhile.
    sink->AddRef();
    snapshot.emplace_back(cookie, sink);
  }
  for (auto [cookie, sink] : snapshot) {
    // A sink unadvised meanwhile, by itself or by another sink, gets no more of this event.
    const auto advised = sinks_.find(cookie);
    // Both the cookie and the pointer must still match. Invoke gets GUID_NULL, locale 0 and no
    // result or exception slots, so anything a sink returns is discarded.
    if (advised != sinks_.end() && advised->second == sink)
      sink->Invoke(member, GUID_NULL, 0, DISPATCH_METHOD, parameters, nullptr, nullptr, nullptr);
    sink->Release();
  }
}

}  // namespace com
