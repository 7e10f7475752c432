/*
 * Exercises the runtime layer and the system pieces under it: GUID text forms, BSTR and VARIANT
 * ownership, connection-point event delivery, registry-driven activation and unloading of an
 * in-process server, library loading and module names, and file version records. Sink and
 * EventSource are hand-counted objects whose Release never deletes, so the tests can read their
 * reference counts directly to check balance. InProcessServerTest sets QUILLEX_REGISTRY_DIR to a
 * per-process temporary folder and removes both in TearDown. The server tests load the library
 * whose path QUILLEX_TEST_SERVER gives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "com/automation.h"
#include "com/categories.h"
#include "com/connection_points.h"
#include "com/shell_interfaces.h"
#include "system/module.h"
#include "system/registry.h"
#include "system/version.h"
#include "test_server.h"

namespace {

constexpr CLSID kBarBand = {0x8A252525, 0xB3EA, 0x11D3, {0xAE, 0xE3, 0x00, 0xC0, 0xDF, 0x64, 0x78, 0x17}};

TEST(GuidTest, RegistryFormRoundTrips) {
  EXPECT_EQ("{8A252525-B3EA-11D3-AEE3-00C0DF647817}", com::Guid_To_String(kBarBand));
  EXPECT_EQ("{00021493-0000-0000-C000-000000000046}", com::Guid_To_String(CATID_InfoBand));
  GUID parsed{};
  // Parsing accepts lowercase hex digits, while printing gave uppercase in the two checks above.
  EXPECT_TRUE(com::Guid_From_String("{8a252525-b3ea-11d3-aee3-00c0df647817}", &parsed));
  EXPECT_EQ(kBarBand, parsed);

  // StringFromCLSID allocates its result, which is freed with CoTaskMemFree once the round trip is
  // done.
  LPOLESTR text = nullptr;
  ASSERT_EQ(S_OK, StringFromCLSID(kBarBand, &text));
  EXPECT_EQ(u"{8A252525-B3EA-11D3-AEE3-00C0DF647817}", std::u16string(text));
  CLSID back{};
  EXPECT_EQ(S_OK, CLSIDFromString(text, &back));
  EXPECT_TRUE(IsEqualCLSID(kBarBand, back));
  CoTaskMemFree(text);

  // The rejected forms, in order: empty, braces missing, one hex digit short, a non-hex digit, a
  // hyphen missing with the length kept by an extra digit, and a trailing space.
  for (const char* bad : {"", "8A252525-B3EA-11D3-AEE3-00C0DF647817", "{8A252525-B3EA-11D3-AEE3-00C0DF64781}",
                          "{8A252525-B3EA-11D3-AEE3-00C0DF64781G}", "{8A252525B3EA-11D3-AEE3-00C0DF6478170}",
                          "{8A252525-B3EA-11D3-AEE3-00C0DF647817} "}) {
    EXPECT_FALSE(com::Guid_From_String(bad, &parsed)) << bad;
  }
}

TEST(BstrTest, KeepsItsLengthAndConvertsTheSystemsText) {
  // The embedded NUL counts toward the length. The byte length is 3 UTF-16 units × 2 = 6, and a
  // terminator still follows at index 3.
  BSTR text = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(3u, SysStringLen(text));
  EXPECT_EQ(6u, SysStringByteLen(text));
  EXPECT_EQ(0, text[3]);
  SysFreeString(text);
  // A null BSTR acts as empty: its length is 0, allocating from null gives null, and freeing null
  // does nothing.
  EXPECT_EQ(0u, SysStringLen(nullptr));
  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  SysFreeString(nullptr);

  // The single bytes go through the system code page, so 0xE9 becomes U+00E9 and 0x80 becomes
  // U+20AC; converting back restores the same bytes.
  BSTR converted = com::Bstr_From_Ansi("caf\xe9 \x80");
  EXPECT_EQ(u"caf\u00e9 \u20ac", std::u16string(converted, SysStringLen(converted)));
  EXPECT_EQ("caf\xe9 \x80", com::Ansi_From_Bstr(converted));
  // The string is replaced through the pointer, and the new length is 1.
  EXPECT_TRUE(SysReAllocString(&converted, u"x"));
  EXPECT_EQ(1u, SysStringLen(converted));
  SysFreeString(converted);
}

// An object that counts its references and records the calls it receives.
class Sink : public IDispatch {
 public:
  // events_ is the one extra interface the sink admits to, which lets a test build a sink that a
  // connection point must refuse.
  explicit Sink(const IID& events) : events_(events) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  // Release never deletes because sinks live on the stack; tests compare references against the
  // starting 1.
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override {
    calls.push_back(member);
    // on_invoke lets a test inspect or change the arguments, or unadvise, from inside the event.
    if (on_invoke) on_invoke(parameters);
    return S_OK;
  }

  ULONG references = 1;
  std::vector<DISPID> calls;
  std::function<void(DISPPARAMS*)> on_invoke;

 private:
  IID events_;
};

TEST(VariantTest, CopyAndClearOwnStringsAndReferences) {
  Sink object(IID_IDispatch);
  VARIANT dispatch;
  VariantInit(&dispatch);
  dispatch.vt = VT_DISPATCH;
  dispatch.pdispVal = &object;
  // The variant now owns a reference, so the count is 2.
  object.AddRef();
  VARIANT copy;
  VariantInit(&copy);
  EXPECT_EQ(S_OK, VariantCopy(&copy, &dispatch));
  // VariantCopy adds its own reference: 1 for the stack, 1 for dispatch and 1 for copy make 3.
  // Clearing both variants brings it back to 1.
  EXPECT_EQ(3u, object.references);
  VariantClear(&copy);
  VariantClear(&dispatch);
  EXPECT_EQ(1u, object.references);
  EXPECT_EQ(VT_EMPTY, dispatch.vt);

  VARIANT text = com::Variant_Bstr("Quillex");
  EXPECT_EQ(S_OK, VariantCopy(&copy, &text));
  // A BSTR is copied deeply, so each variant holds its own string and each must be cleared.
  EXPECT_NE(text.bstrVal, copy.bstrVal);
  EXPECT_EQ("Quillex", com::Ansi_From_Bstr(copy.bstrVal));
  VariantClear(&text);
  VariantClear(&copy);

  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT by_reference;
  VariantInit(&by_reference);
  by_reference.vt = VT_BOOL | VT_BYREF;
  by_reference.pboolVal = &cancel;
  VariantClear(&by_reference);  // a reference owns nothing
  EXPECT_EQ(VARIANT_FALSE, cancel);
}

class EventSource : public IConnectionPointContainer {
 public:
  static constexpr IID kEvents = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPointContainer) {
      *object = static_cast<IConnectionPointContainer*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  // Only kEvents is offered. The returned point gets an AddRef that the caller balances with
  // Release.
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    *point = nullptr;
    if (iid != kEvents) return CONNECT_E_NOCONNECTION;
    events.AddRef();
    *point = &events;
    return S_OK;
  }
  ULONG references = 1;
  com::ConnectionPoint events{this, kEvents};
};

TEST(ConnectionPointTest, SinksReceiveEventsWithArgumentsLastFirst) {
  EventSource source;
  IConnectionPoint* point = nullptr;
  EXPECT_EQ(CONNECT_E_NOCONNECTION, source.FindConnectionPoint(IID_IDispatch, &point));
  ASSERT_EQ(S_OK, source.FindConnectionPoint(EventSource::kEvents, &point));

  Sink stranger(IID_IDispatch);  // does not offer the event interface
  DWORD cookie = 99;
  // Advise asks the sink for the event interface; a sink without it is refused, and the cookie is
  // set to 0.
  EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(&stranger, &cookie));
  EXPECT_EQ(0u, cookie);

  Sink sink(EventSource::kEvents);
  ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
  // The connection holds a reference: 1 on the stack + 1 = 2.
  EXPECT_EQ(2u, sink.references);

  // A navigation-like event: URL, flags, then a cancel flag the sink sets through its reference.
  VARIANT_BOOL cancel = VARIANT_FALSE;
  sink.on_invoke = [](DISPPARAMS* parameters) {
    ASSERT_EQ(3u, parameters->cArgs);
    // DISPPARAMS stores the arguments in reverse. With 3 arguments the first one, the URL, sits in
    // rgvarg[2], and com::Argument(parameters, i) maps the call-order index i to its slot.
    EXPECT_EQ(VT_BSTR, parameters->rgvarg[2].vt);  // the first argument comes last
    EXPECT_EQ("file:///index.html", com::Ansi_From_Bstr(com::Argument(parameters, 0)->bstrVal));
    EXPECT_EQ(7, com::Argument(parameters, 1)->lVal);
    VARIANT* cancel_argument = com::Argument(parameters, 2);
    ASSERT_EQ(VT_BOOL | VT_BYREF, cancel_argument->vt);
    *cancel_argument->pboolVal = VARIANT_TRUE;
  };
  {
    com::DispatchArguments arguments;
    VARIANT url = com::Variant_Bstr("file:///index.html");
    VARIANT flags = com::Variant_I4(7);
    VARIANT cancel_reference;
    VariantInit(&cancel_reference);
    cancel_reference.vt = VT_BOOL | VT_BYREF;
    cancel_reference.pboolVal = &cancel;
    // The arguments are added in call order, and Parameters() hands Fire the reversed array.
    arguments.Add(&url).Add(&flags).Add(&cancel_reference);
    source.events.Fire(250, arguments.Parameters());
  }
  // The sink wrote through the VT_BYREF pointer, so the firer's own variable changed.
  EXPECT_EQ(VARIANT_TRUE, cancel);

  // A sink may leave during its own event.
  sink.on_invoke = [&](DISPPARAMS*) { point->Unadvise(cookie); };
  // Null parameters are accepted. The sink unadvises itself during the call, and the delivery loop
  // must survive losing that connection's reference.
  source.events.Fire(253, nullptr);
  EXPECT_EQ((std::vector<DISPID>{250, 253}), sink.calls);
  // Unadvise dropped the connection's reference, bringing the count back to 1.
  EXPECT_EQ(1u, sink.references);
  // A cookie that has already been used is unknown afterwards.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
  point->Release();
  EXPECT_EQ(1u, source.references);
}

TEST(ConnectionPointTest, ASinkUnadvisedByAnEarlierOneMissesTheEvent) {
  EventSource source;
  Sink first(EventSource::kEvents), second(EventSource::kEvents);
  DWORD first_cookie = 0, second_cookie = 0;
  ASSERT_EQ(S_OK, source.events.Advise(&first, &first_cookie));
  ASSERT_EQ(S_OK, source.events.Advise(&second, &second_cookie));
  // The first sink removes the second while the event is being delivered.
  first.on_invoke = [&](DISPPARAMS*) { source.events.Unadvise(second_cookie); };
  source.events.Fire(252, nullptr);
  EXPECT_EQ(std::vector<DISPID>{252}, first.calls);
  // The removal takes effect within the same Fire, so the second sink is skipped rather than
  // called.
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(1u, second.references);
  source.events.Unadvise(first_cookie);
}

class InProcessServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the folders of concurrent test processes apart.
    folder_ = std::filesystem::temp_directory_path() / ("quillex-com-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    setenv("QUILLEX_REGISTRY_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUILLEX_REGISTRY_DIR");
    std::filesystem::remove_all(folder_);
  }
  // GetModuleHandleA finds a library only while some load still holds it, which is how the tests
  // observe unloading.
  static bool Is_Loaded() { return GetModuleHandleA(QUILLEX_TEST_SERVER) != nullptr; }
  static std::string Registered_Path() {
    HKEY key = nullptr;
    std::string name = "CLSID\\" + com::Guid_To_String(CLSID_TestWidget) + "\\InprocServer32";
    // Gives an empty string when the class has no InprocServer32 key, for instance after
    // unregistration.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    char path[4096];
    DWORD size = sizeof path;
    RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(InProcessServerTest, RegisteredServerIsCreatedCountedAndUnloaded) {
  // none points at itself so the test can see that a failed call writes null.
  void* none = &none;
  EXPECT_EQ(REGDB_E_CLASSNOTREG,
            CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &none));
  EXPECT_EQ(nullptr, none);
  // Register it the way an installer does, then let go of the library.
  HMODULE module = LoadLibraryExA(QUILLEX_TEST_SERVER, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(nullptr, module);
  // The server's export must map its own address to the same handle the loader returned.
  EXPECT_EQ(module, sys::Entry_Point<HMODULE (*)()>(module, "Test_Own_Module")());
  auto register_server = sys::Entry_Point<DllRegisterServerFunction>(module, "DllRegisterServer");
  ASSERT_NE(nullptr, register_server);
  EXPECT_EQ(S_OK, register_server());
  // Registration stores the canonical path of the library.
  EXPECT_EQ(std::filesystem::canonical(QUILLEX_TEST_SERVER).string(), Registered_Path());
  FreeLibrary(module);
  // The registering load was the only one, so freeing it unloads the library before activation
  // starts.
  EXPECT_FALSE(Is_Loaded());

  // This is the thread's first initialization, so the matching CoUninitialize below runs the
  // unload sweep.
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  IDispatch* widget = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&widget)));
  EXPECT_TRUE(Is_Loaded());
  // Only the caller's reference exists: AddRef gives 2 and Release gives 1 again.
  EXPECT_EQ(2u, widget->AddRef());
  EXPECT_EQ(1u, widget->Release());
  IUnknown* unknown = nullptr;
  EXPECT_EQ(S_OK, widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
  // The IUnknown pointer is the same object with an added reference, so releasing it gives 1.
  EXPECT_EQ(1u, unknown->Release());
  none = &none;
  EXPECT_EQ(E_NOINTERFACE, widget->QueryInterface(IID_IConnectionPoint, &none));
  EXPECT_EQ(nullptr, none);

  com::DispatchArguments arguments;
  VARIANT text = com::Variant_Bstr("ab");
  VARIANT count = com::Variant_I4(3);
  arguments.Add(&text).Add(&count);
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(S_OK,
            widget->Invoke(kRepeat, GUID_NULL, 0, DISPATCH_METHOD, arguments.Parameters(), &result, nullptr, nullptr));
  // kRepeat with "ab" and 3 yields "ababab".
  EXPECT_EQ("ababab", com::Ansi_From_Bstr(result.bstrVal));
  VariantClear(&result);

  // The factory: a lock keeps the server loaded without any object.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)));
  // Any outer object is refused, because the factory does not support aggregation.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(widget, IID_IUnknown, &none));
  factory->LockServer(TRUE);
  EXPECT_EQ(0u, factory->Release());
  EXPECT_EQ(0u, widget->Release());
  // The factory and the widget are both gone, but the lock alone makes DllCanUnloadNow answer
  // S_FALSE, so the sweep keeps the library.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(Is_Loaded());
  // The library is still loaded, so this extra load is given back at once and the list keeps one
  // entry.
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)));
  factory->LockServer(FALSE);
  factory->Release();
  CoUninitialize();  // the last one unloads what may go
  // With the lock released and no objects alive, DllCanUnloadNow gives S_OK and the only load is
  // freed.
  EXPECT_FALSE(Is_Loaded());

  // Registration recorded the category, cut to 127 characters.
  HKEY category = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            static_cast<DWORD>(RegOpenKeyExA(
                HKEY_CLASSES_ROOT, ("Component Categories\\" + com::Guid_To_String(CATID_TestWidgets)).c_str(), 0,
                KEY_READ, &category)));
  DWORD size = 0;
  EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegQueryValueExA(category, "409", nullptr, nullptr, nullptr, &size)));
  // The description was cut to 127 characters; 127 single bytes plus the terminator make 128.
  EXPECT_EQ(128u, size);
  RegCloseKey(category);
  HKEY implemented = nullptr;
  EXPECT_EQ(ERROR_SUCCESS,
            static_cast<DWORD>(RegOpenKeyExA(HKEY_CLASSES_ROOT,
                                             ("CLSID\\" + com::Guid_To_String(CLSID_TestWidget) +
                                              "\\Implemented Categories\\" + com::Guid_To_String(CATID_TestWidgets))
                                                 .c_str(),
                                             0, KEY_READ, &implemented)));
  RegCloseKey(implemented);

  // The library is loaded again only to call its unregister export.
  module = LoadLibraryExA(QUILLEX_TEST_SERVER, nullptr, 0);
  EXPECT_EQ(S_OK, sys::Entry_Point<DllUnregisterServerFunction>(module, "DllUnregisterServer")());
  FreeLibrary(module);
  // Unregistration removed the InprocServer32 key, so activation now fails as an unregistered
  // class.
  EXPECT_EQ("", Registered_Path());
  EXPECT_EQ(REGDB_E_CLASSNOTREG,
            CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &none));
}

TEST_F(InProcessServerTest, BrokenRegistrationsAreReported) {
  HKEY key = nullptr;
  std::string name = "CLSID\\" + com::Guid_To_String(CLSID_TestWidget) + "\\InprocServer32";
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegCreateKeyA(HKEY_CLASSES_ROOT, name.c_str(), &key)));
  // This path lies in the test folder and does not exist.
  std::string missing = (folder_ / "missing.so").string();
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                 static_cast<DWORD>(missing.size() + 1));
  void* object = nullptr;
  // The registry lookup succeeds but the load fails, which CoGetClassObject reports as
  // CO_E_DLLNOTFOUND.
  EXPECT_EQ(CO_E_DLLNOTFOUND, CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object));
  RegCloseKey(key);
}

// Declared ahead so the module test can take its address, which lies in the test executable.
VS_FIXEDFILEINFO Version_Of(const std::string& file);

TEST(ModuleTest, LoadingFailuresAndEntryPoints) {
  EXPECT_EQ(nullptr, LoadLibraryExA("/nonexistent/library.so", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
  // A file that exists but is not a library gives ERROR_BAD_EXE_FORMAT.
  EXPECT_EQ(nullptr, LoadLibraryA(QUILLEX_TESTDATA "/../README.md"));
  EXPECT_EQ(ERROR_BAD_EXE_FORMAT, GetLastError());

  HMODULE module = LoadLibraryA(QUILLEX_TEST_SERVER);
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(module, LoadLibraryA(QUILLEX_TEST_SERVER));  // loaded once, counted twice
  EXPECT_EQ(nullptr, GetProcAddress(module, "NoSuchEntry"));
  EXPECT_EQ(ERROR_PROC_NOT_FOUND, GetLastError());
  char path[4096];
  DWORD length = GetModuleFileNameA(module, path, sizeof path);
  EXPECT_EQ(std::filesystem::canonical(QUILLEX_TEST_SERVER).string(), std::string(path, length));
  char small[8];
  // With an 8-byte buffer the name is cut to 7 characters plus a terminator, the result equals the
  // buffer size, and the error is ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(8u, GetModuleFileNameA(module, small, sizeof small));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(7u, strlen(small));
  // Two loads need two frees: after the first the module is still present, and after the second it
  // is gone.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_NE(nullptr, GetModuleHandleA(QUILLEX_TEST_SERVER));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(nullptr, GetModuleHandleA(QUILLEX_TEST_SERVER));

  // A null module stands for the running executable.
  length = GetModuleFileNameA(nullptr, path, sizeof path);
  EXPECT_EQ(std::filesystem::canonical("/proc/self/exe").string(), std::string(path, length));
  EXPECT_EQ(GetModuleHandleA(nullptr), sys::Module_Of_Address(reinterpret_cast<const void*>(&Version_Of)));
}

// Reads a file's fixed version record and returns a zeroed record when the file has none.
VS_FIXEDFILEINFO Version_Of(const std::string& file) {
  // handle starts nonzero to check that the size query sets it to 0.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  EXPECT_EQ(0u, handle);
  std::vector<char> block(size);
  VS_FIXEDFILEINFO info{};
  if (size == 0 || !GetFileVersionInfoA(file.c_str(), 0, size, block.data())) return info;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // Only the root path yields the fixed record; a string-table path is not found.
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", reinterpret_cast<void**>(&fixed), &length));
  if (VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) info = *fixed;
  EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  return info;
}

TEST(VersionTest, ModulesAndMadeFilesCarryTheirVersion) {
  VS_FIXEDFILEINFO server = Version_Of(QUILLEX_TEST_SERVER);
  EXPECT_EQ(VS_FFI_SIGNATURE, server.dwSignature);
  // HIWORD and LOWORD split each 32-bit half of the version into two 16-bit parts, giving 5.0 in
  // the MS half and 2919.6307 in the LS half.
  EXPECT_EQ(5u, HIWORD(server.dwFileVersionMS));
  EXPECT_EQ(0u, LOWORD(server.dwFileVersionMS));
  EXPECT_EQ(2919u, HIWORD(server.dwFileVersionLS));
  EXPECT_EQ(6307u, LOWORD(server.dwFileVersionLS));

  // A made file: the record straddles the reader's 1 MiB chunks.
  std::string file =
      (std::filesystem::temp_directory_path() / ("quillex-version-" + std::to_string(getpid()))).string();
  {
    std::ofstream out(file, std::ios::binary);
    // The filler is 1 MiB minus 10 bytes, so the record starts 10 bytes before the first chunk
    // boundary and spans two chunks.
    out << std::string((1 << 20) - 10, 'x') << sys::Version_Record(5, 50, 4134, 600) << "tail";
  }
  VS_FIXEDFILEINFO made = Version_Of(file);
  // MAKELONG takes the low word first, so MAKELONG(50, 5) puts 5 in the high word and 50 in the
  // low word.
  EXPECT_EQ(MAKELONG(50, 5), made.dwFileVersionMS);
  EXPECT_EQ(MAKELONG(600, 4134), made.dwFileVersionLS);

  { std::ofstream(file, std::ios::binary) << sys::Version_Record(1, 2, 3, 4).substr(0, 20); }
  DWORD handle;
  // A record cut to its first 20 bytes is not recognized, so the size is 0 and the error is
  // ERROR_RESOURCE_TYPE_NOT_FOUND.
  EXPECT_EQ(0u, GetFileVersionInfoSizeA(file.c_str(), &handle));
  EXPECT_EQ(ERROR_RESOURCE_TYPE_NOT_FOUND, GetLastError());
  std::filesystem::remove(file);
  // Once the file is gone, the error becomes ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(0u, GetFileVersionInfoSizeA(file.c_str(), &handle));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

}  // namespace
