#pragma once

#include "utils/Result.h"

namespace veyrun {

enum class DavErrorKind {
  response,  // the server answered with a status the operation does not accept
  network,   // no answer: connection failure, time-out, no host
  parse,     // a listing that is not a readable multistatus
  encoding,  // a text download that is not UTF-8
  file,      // the local file could not be read or written
  tooLarge,  // an answer kept in memory (a listing, a text) over the client's limit
};

// The code of a WebDAV failure; `status` is the HTTP status of a response error.
struct DavError {
  DavErrorKind kind = DavErrorKind::network;
  int status = 0;
  bool operator==(const DavError&) const = default;
};

template <class T>
using DavResult = Result<T, DavError>;

}  // namespace veyrun
