// What a text given to the binding was, which decides what comes back:
// a str gives a str, anything bytes-like gives bytes.
#pragma once

namespace wendle_python {

enum class text_kind { str, bytes };

}  // namespace wendle_python
