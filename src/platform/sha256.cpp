#include "platform/sha256.h"

#include <openssl/evp.h>

#include <QCryptographicHash>
#include <optional>

#include "platform/runtime_library.h"

namespace platform {
namespace {

// Only the library's types come from its header; every call goes through this table.
struct CryptoCalls {
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_MD_CTX_new) newContext;
  decltype(&::EVP_MD_CTX_free) freeContext;
  decltype(&::EVP_MD_CTX_copy_ex) copyContext;
  decltype(&::EVP_DigestInit_ex) init;
  decltype(&::EVP_DigestUpdate) update;
  decltype(&::EVP_DigestFinal_ex) final;
};

const CryptoCalls* crypto() {
  static LazyLibrary<CryptoCalls> library("libcrypto.so.3", "libssl3", [](RuntimeLibrary& l, CryptoCalls& c) {
    l.resolve("EVP_sha256", c.sha256);
    l.resolve("EVP_MD_CTX_new", c.newContext);
    l.resolve("EVP_MD_CTX_free", c.freeContext);
    l.resolve("EVP_MD_CTX_copy_ex", c.copyContext);
    l.resolve("EVP_DigestInit_ex", c.init);
    l.resolve("EVP_DigestUpdate", c.update);
    l.resolve("EVP_DigestFinal_ex", c.final);
  });
  return library.calls(nullptr);
}

}  // namespace

// The library's context where it opened and took the digest, Qt's otherwise (or where a call of
// the library failed, from the bytes kept by then: none, as it fails only before the first).
struct Sha256::State {
  const CryptoCalls* calls = nullptr;
  EVP_MD_CTX* context = nullptr;
  std::optional<QCryptographicHash> qt;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  const CryptoCalls* calls = crypto();
  if (calls) {
    EVP_MD_CTX* context = calls->newContext();
    if (context && calls->init(context, calls->sha256(), nullptr) == 1) {
      state_->calls = calls;
      state_->context = context;
      return;
    }
    if (context) calls->freeContext(context);
  }
  state_->qt.emplace(QCryptographicHash::Sha256);
}

Sha256::~Sha256() {
  if (state_->context) state_->calls->freeContext(state_->context);
}

void Sha256::add(const char* data, qsizetype size) {
  if (state_->qt) {
    state_->qt->addData(QByteArrayView(data, size));
  } else if (size > 0) {
    state_->calls->update(state_->context, data, size_t(size));
  }
}

QByteArray Sha256::hex() const {
  if (state_->qt) return state_->qt->result().toHex();
  // The digest is taken of a copy of the context, which goes on taking bytes.
  const CryptoCalls& c = *state_->calls;
  EVP_MD_CTX* copy = c.newContext();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const bool done = copy && c.copyContext(copy, state_->context) == 1 && c.final(copy, digest, &size) == 1;
  if (copy) c.freeContext(copy);
  // A digest the library could not give is none: the file is then known by none.
  if (!done) return {};
  return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex();
}

}  // namespace platform
