#pragma once

// The chrome's generated TypeScript for the message tables: the records, the events, the
// shell services with the menu action ids, and the release configuration. `vessaro-typings`
// writes them (with the command table's typings) and CTest checks the committed copies.

#include <set>
#include <string>
#include <string_view>

#include "protocol/types.h"

namespace vessaro::protocol {

// chrome/src/shell/records.generated.ts
std::string records_typings();
// chrome/src/shell/messages.generated.ts
std::string messages_typings();
// chrome/src/service/config.generated.ts
std::string config_typings();

// A TypeScript string literal in single quotes.
std::string ts_string(std::string_view text);

// Adds the names of the records `type` refers to (not those their members refer to).
void note_records(const Type& type, std::set<std::string>& names);

// Adds the record names a TypeScript type's text mentions (its capitalised words) to `names`.
void note_records_in_text(std::string_view ts_type, std::set<std::string>& names);

// Whether a record of this name is declared in `records::kRecordTable`.
bool is_declared_record(std::string_view name);

// The names of records that the tables refer to (event payloads, service results, record
// members) but `records::kRecordTable` does not list; empty when every one is declared.
std::set<std::string> undeclared_records();

}  // namespace vessaro::protocol
