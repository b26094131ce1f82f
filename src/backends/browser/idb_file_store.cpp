/*
 * Keeps named byte entries in the object stores of one IndexedDB database, behind calls that look
 * synchronous to C++. Keys, Get and Commit first run brivo_idb_init, which puts the helpers and
 * shared slots on Module, then wait in an EM_ASYNC_JS function until the browser answers. Reads
 * come back in two steps: the async call leaves its bytes in Module.brivoBytes and returns their
 * count, then Take copies them out. Writes are gathered in Module.brivoBatch and go out in one
 * transaction. The slots are shared by all stores on the page, so a result or error must be taken
 * before another call overwrites it.
 */
#include "backends/browser/idb_file_store.h"

#include <emscripten.h>

namespace brivo::web {
namespace {

// The database, opened once per page. A database made before one of our object stores
// existed (an older build, or a page that only read it) is upgraded to hold them all.
EM_JS(void, brivo_idb_init, (), {
  if (Module.brivoOpenDb) return;
  var wanted = ["files", "packs"];
  var open = function(version) {
    return new Promise(function(resolve, reject) {
      // Version 0 means no version is named: an existing database opens as it is, and a new one
      // starts at version 1, which runs onupgradeneeded too.
      var req = version ? indexedDB.open("brivo", version) : indexedDB.open("brivo");
      req.onupgradeneeded = function() {
        wanted.forEach(function(s) {
          if (!req.result.objectStoreNames.contains(s)) req.result.createObjectStore(s);
        });
      };
      req.onsuccess = function() { resolve(req.result); };
      req.onerror = function() { reject(req.error); };
      req.onblocked = function() { reject(new Error("the storage is held by an older page of this site")); };
    });
  };
  var db = null;
  Module.brivoOpenDb = async function() {
    if (db) return db;
    var d = await open(0);
    if (wanted.some(function(s) { return !d.objectStoreNames.contains(s); })) {
      var v = d.version + 1;
      // Our own connection must go first, or it would block the upgrade. A database at version 3
      // that lacks "packs" is reopened at 4, and only the absent store is created.
      d.close();
      d = await open(v);
    }
    // Lets another page upgrade or delete the database; clearing db makes the next call here open
    // it anew.
    d.onversionchange = function() { d.close(); db = null; };
    db = d;
    return d;
  };
  Module.brivoRequest = function(req) {
    return new Promise(function(resolve, reject) {
      req.onsuccess = function() { resolve(req.result); };
      req.onerror = function() { reject(req.error); };
    });
  };
  Module.brivoWhy = function(e) {
    if (e && e.name == "QuotaExceededError") return "the browser's storage for this site is full";
    return String((e && e.message) || e || "unknown error");
  };
  Module.brivoError = "";
  Module.brivoBytes = null;
  Module.brivoBatch = [];
});

// Each returns a byte count (the bytes wait in Module.brivoBytes), or -1 with the reason in
// Module.brivoError; -2 for a missing entry.
EM_ASYNC_JS(int, brivo_idb_keys, (const char* store), {
  var s = UTF8ToString(store);
  try {
    var db = await Module.brivoOpenDb();
    var keys = await Module.brivoRequest(db.transaction(s, "readonly").objectStore(s).getAllKeys());
    // Keys travel as one text with newlines between them, so a key holding a newline would be
    // split in two by Keys.
    keys = keys.filter(function(k) { return typeof k == "string" && k.indexOf("\n") < 0; });
    Module.brivoBytes = new TextEncoder().encode(keys.join("\n"));
    return Module.brivoBytes.length;
  } catch (e) {
    Module.brivoError = Module.brivoWhy(e);
    return -1;
  }
});

EM_ASYNC_JS(int, brivo_idb_get, (const char* store, const char* key), {
  var s = UTF8ToString(store);
  var k = UTF8ToString(key);
  try {
    var db = await Module.brivoOpenDb();
    var v = await Module.brivoRequest(db.transaction(s, "readonly").objectStore(s).get(k));
    if (v === undefined) {
      Module.brivoError = "no entry " + k;
      return -2;
    }
    if (v instanceof ArrayBuffer) v = new Uint8Array(v);
    if (!(v instanceof Uint8Array)) {
      Module.brivoError = "the entry " + k + " holds no bytes";
      return -1;
    }
    Module.brivoBytes = v;
    return v.length;
  } catch (e) {
    Module.brivoError = Module.brivoWhy(e);
    return -1;
  }
});

// out must have room for the count the read returned. Dropping the reference lets the browser free
// the bytes.
EM_JS(void, brivo_idb_take, (char* out), {
  HEAPU8.set(Module.brivoBytes, out);
  Module.brivoBytes = null;
});

// Writes no terminator: the caller cuts its string to the returned count.
EM_JS(int, brivo_idb_error, (char* out, int max), {
  var b = new TextEncoder().encode(Module.brivoError);
  var n = Math.min(b.length, max);
  HEAPU8.set(b.subarray(0, n), out);
  return n;
});

// slice copies the bytes, since the put runs only after an await, when the heap may have changed
// or grown.
EM_JS(void, brivo_idb_batch_put, (const char* key, const char* data, size_t size), {
  Module.brivoBatch.push([UTF8ToString(key), HEAPU8.slice(data, data + size)]);
});

EM_JS(void, brivo_idb_batch_delete, (const char* key), {
  Module.brivoBatch.push([UTF8ToString(key), null]);
});

// The whole batch in one transaction: either all of it is in the database or none.
EM_ASYNC_JS(int, brivo_idb_commit, (const char* store), {
  var s = UTF8ToString(store);
  var batch = Module.brivoBatch;
  Module.brivoBatch = [];
  try {
    var db = await Module.brivoOpenDb();
    await new Promise(function(resolve, reject) {
      // "strict" asks the browser to report completion only once the data has been flushed to
      // storage.
      var t = db.transaction(s, "readwrite", {durability: "strict"});
      var os = t.objectStore(s);
      batch.forEach(function(c) {
        // An empty Uint8Array is still truthy, so an empty entry is stored; only null deletes.
        // Changes run in batch order, so the last one to a key wins.
        if (c[1]) os.put(c[1], c[0]);
        else os.delete(c[0]);
      });
      // Waits for the transaction, not the single puts, as it can still abort after they succeed.
      t.oncomplete = function() { resolve(); };
      t.onerror = function() { reject(t.error); };
      t.onabort = function() { reject(t.error || new Error("the save was aborted")); };
    });
    return 1;
  } catch (e) {
    Module.brivoError = Module.brivoWhy(e);
    return 0;
  }
});

EM_JS(void, brivo_request_persist, (), {
  if (!navigator.storage || !navigator.storage.persist) {
    console.log("Persistent storage: not offered by this browser");
    return;
  }
  navigator.storage.persisted()
      .then(function(already) { return already || navigator.storage.persist(); })
      .then(function(granted) {
        console.log("Persistent storage: " +
                    (granted ? "granted" : "not granted (the browser may clear it when space runs low)"));
      })
      .catch(function(e) { console.log("Persistent storage: the request failed: " + e); });
});

// A double, because byte counts can exceed an int. 0 also stands for an estimate that failed.
EM_ASYNC_JS(double, brivo_storage_free, (), {
  try {
    var e = await navigator.storage.estimate();
    return Math.max(0, (e.quota || 0) - (e.usage || 0));
  } catch (x) {
    return 0;
  }
});

std::string LastError() {
  std::string s(512, '\0');
  s.resize(static_cast<size_t>(brivo_idb_error(s.data(), static_cast<int>(s.size()))));
  return "IndexedDB: " + s;
}

std::string Take(int size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) brivo_idb_take(bytes.data());
  return bytes;
}

}  // namespace

// An empty store gives an empty list; nullopt means the read failed.
std::optional<std::vector<std::string>> IdbFileStore::Keys(std::string* error) {
  brivo_idb_init();
  int n = brivo_idb_keys(object_store_.c_str());
  if (n < 0) {
    *error = LastError();
    return std::nullopt;
  }
  std::vector<std::string> keys;
  std::string all = Take(n);
  for (size_t start = 0; start < all.size();) {
    // With "a\nbc", the first pass takes 0 to 1 ("a"), the second 2 to 4 ("bc"), and start 5 ends
    // the loop.
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    keys.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

// A missing entry and a failed read both give nullopt and differ only in the error text; an empty
// entry gives an empty string.
std::optional<std::string> IdbFileStore::Get(const std::string& key, std::string* error) {
  brivo_idb_init();
  int n = brivo_idb_get(object_store_.c_str(), key.c_str());
  if (n < 0) {
    *error = LastError();
    return std::nullopt;
  }
  return Take(n);
}

// Keys pass as C strings and end at the first zero byte, while the contents pass with their size
// and may hold any bytes.
bool IdbFileStore::Commit(const std::vector<Change>& changes, std::string* error) {
  brivo_idb_init();
  for (const Change& c : changes) {
    if (c.bytes)
      brivo_idb_batch_put(c.key.c_str(), c.bytes->data(), c.bytes->size());
    else
      brivo_idb_batch_delete(c.key.c_str());
  }
  if (brivo_idb_commit(object_store_.c_str())) return true;
  *error = LastError();
  return false;
}

void RequestPersistentStorage() { brivo_request_persist(); }

uint64_t StorageFreeBytes() { return static_cast<uint64_t>(brivo_storage_free()); }

}  // namespace brivo::web
