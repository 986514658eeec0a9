#include "protocol/typings.h"

#include <algorithm>
#include <cctype>

#include "base/config.h"
#include "protocol/events.h"
#include "protocol/menu_actions.h"
#include "protocol/records.h"
#include "protocol/services.h"

namespace vessaro::protocol {

namespace {

constexpr std::string_view kRecordsHeader =
    "// Generated from the native record declarations (`vessaro-typings`); do not edit.\n"
    "// CTest checks that it matches the declarations; regenerate with `make typings`.\n";

constexpr std::string_view kMessagesHeader =
    "// Generated from the native message tables (`vessaro-typings`); do not edit.\n"
    "// CTest checks that it matches the tables; regenerate with `make typings`.\n";

// The chrome's formatter keeps lines within this length.
constexpr size_t kLineLimit = 120;

std::string doc_comment(std::string_view doc, std::string_view indent) {
    if (doc.empty()) {
        return "";
    }
    return std::string(indent) + "/** " + std::string(doc) + " */\n";
}

std::string record_typing(const RecordSpec& record) {
    std::string text = doc_comment(record.doc, "");
    if (record.is_union()) {
        text += "export type " + std::string(record.name) + " =";
        bool first = true;
        for (std::string_view literal : record.literals) {
            text += (first ? " " : " | ") + ts_string(literal);
            first = false;
        }
        return text + ";\n";
    }
    text += "export interface " + std::string(record.name) + " {\n";
    for (const FieldSpec& field : record.fields) {
        text += doc_comment(field.doc, "  ");
        text += "  " + std::string(field.name) + (field.optional ? "?: " : ": ") +
                ts_type(field.type) + ";\n";
    }
    return text + "}\n";
}

std::string import_line(const std::set<std::string>& names) {
    if (names.empty()) {
        return "";
    }
    constexpr std::string_view kFrom = " } from './records';\n\n";
    std::string text = "import type {";
    bool first = true;
    for (const auto& name : names) {
        text += (first ? " " : ", ") + name;
        first = false;
    }
    if (text.size() + kFrom.size() - 2 <= kLineLimit) {
        return text + std::string(kFrom);
    }
    // One name a line when they do not fit on one.
    text = "import type {\n";
    for (const auto& name : names) {
        text += "  " + name + ",\n";
    }
    return text + "} from './records';\n\n";
}

}  // namespace

std::string ts_string(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

void note_records_in_text(std::string_view ts_type, std::set<std::string>& names) {
    std::string word;
    for (const char c : std::string(ts_type) + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        if (!word.empty() && std::isupper(static_cast<unsigned char>(word[0]))) {
            names.insert(word);
        }
        word.clear();
    }
}

void note_records(const Type& type, std::set<std::string>& names) {
    if (type.kind == Type::Kind::Record) {
        names.insert(std::string(type.record->name));
    }
}

bool is_declared_record(std::string_view name) {
    return std::any_of(records::kRecordTable.begin(), records::kRecordTable.end(),
                       [name](const RecordSpec* record) { return record->name == name; });
}

std::set<std::string> undeclared_records() {
    std::set<std::string> referenced;
    for (const RecordSpec* record : records::kRecordTable) {
        for (const FieldSpec& field : record->fields) {
            note_records(field.type, referenced);
        }
    }
    for (const EventSpec* event : kEventTable) {
        note_records(event->payload, referenced);
    }
    for (const ServiceInfo& service : kServiceTable) {
        note_records(service.result, referenced);
    }
    std::erase_if(referenced, [](const std::string& name) { return is_declared_record(name); });
    return referenced;
}

std::string records_typings() {
    std::string text(kRecordsHeader);
    for (const RecordSpec* record : records::kRecordTable) {
        text += "\n" + record_typing(*record);
    }
    return text;
}

std::string messages_typings() {
    std::set<std::string> imports;
    std::string events =
        "/** Every event the shell sends to chrome web views, with its payload. */\n"
        "export interface GeneratedEvents {\n";
    for (const EventSpec* event : kEventTable) {
        events += "  " + ts_string(event->name) + ": " + ts_type(event->payload) + ";\n";
        note_records(event->payload, imports);
    }
    events += "}\n";

    std::string services =
        "/** The shell's own services (window, app, updater, process), with arguments and result. "
        "*/\nexport interface GeneratedServices {\n";
    for (const ServiceInfo& service : kServiceTable) {
        std::string args = "{";
        for (const ArgInfo& arg : service.args) {
            args += " " + std::string(arg.key) + (arg.optional ? "?: " : ": ") +
                    std::string(arg.ts_type) + ";";
        }
        if (!service.args.empty()) {
            args.pop_back();
            args += " ";
        }
        args += "}";
        services += "  " + ts_string(service.name) + ": { args: " + args +
                    "; result: " + ts_type(service.result) + " };\n";
        note_records(service.result, imports);
    }
    services += "}\n";

    std::string menu =
        "/** The ids the application menu sends with \"menu://action\". */\n"
        "export const MENU_ACTION_IDS = [\n";
    for (std::string_view id : menu_actions::kMenuActionIds) {
        menu += "  " + ts_string(id) + ",\n";
    }
    menu += "] as const;\nexport type MenuActionId = (typeof MENU_ACTION_IDS)[number];\n";

    return std::string(kMessagesHeader) + "\n" + import_line(imports) + events + "\n" + services +
           "\n" + menu;
}

std::string config_typings() {
    // The compiled-in release defaults, whatever configuration this process or build runs with.
    const Config release;
    const AccountServiceConfig& account = release.account_service;
    auto member = [](std::string_view indent, std::string_view name, const std::string& value) {
        return std::string(indent) + std::string(name) + ": " + ts_string(value) + ",\n";
    };
    return "// Generated from the native configuration's release defaults; do not edit.\n"
           "export const RELEASE_SHELL_CONFIG = {\n" +
           member("  ", "serviceOrigin", release.service_origin) +
           member("  ", "serviceDomain", release.service_domain) +
           "  trustLoopbackHosts: " + (release.trust_loopback_hosts ? "true" : "false") +
           ",\n"
           "  account: {\n" +
           member("    ", "apiKey", account.api_key) +
           member("    ", "authDomain", account.auth_domain) +
           member("    ", "projectId", account.project_id) +
           member("    ", "storageBucket", account.storage_bucket) +
           member("    ", "messagingSenderId", account.messaging_sender_id) +
           member("    ", "appId", account.app_id) + "  },\n" +
           member("  ", "googleClientId", release.google_client_id) +
           member("  ", "googleAuthEndpoint", release.google_auth_endpoint) +
           member("  ", "googleTokenEndpoint", release.google_token_endpoint) +
           member("  ", "emulatorOrigin", release.account_emulator_origin) + "} as const;\n";
}

}  // namespace vessaro::protocol
