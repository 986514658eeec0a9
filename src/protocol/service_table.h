#pragma once

// The shell's implementations of its declared services (services.h), one entry per service:
// `implement<services::kWindowClose>(lambda)`. `service_table` accepts exactly one entry for
// every declared service, in the table's order, or the program does not compile; each entry's
// arguments are converted by the wire types its declaration names before its lambda sees them.
//
// An implementation takes the caller's context and the converted arguments and either returns
// its answer (`Result<Json>`) or, when it answers later, takes the reply as a last parameter.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "protocol/services.h"

namespace vessaro::protocol {

using ServiceReply = std::function<void(Result<Json>)>;

template <const auto& Spec, typename F>
struct Implementation {
    static constexpr std::string_view kName = Spec.name;
    F run;
};

template <const auto& Spec, typename F>
Implementation<Spec, F> implement(F run) {
    return {std::move(run)};
}

template <typename Context>
class ServiceTable {
public:
    using Run = std::function<void(Context&, const Json& args, ServiceReply)>;
    struct Entry {
        std::string_view name;
        Run run;
    };

    explicit ServiceTable(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // Runs the service by exact name; an unknown name or a refused argument is answered with
    // an error and runs nothing.
    void dispatch(Context& context, std::string_view name, const Json& args,
                  ServiceReply reply) const {
        for (const Entry& entry : m_entries) {
            if (entry.name == name) {
                entry.run(context, args, std::move(reply));
                return;
            }
        }
        reply(Error{"unknown shell operation " + std::string(name)});
    }

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

namespace detail {

// Converts the arguments in order; the first refused one answers with an error naming the
// service, the key and the reason.
template <typename Context, typename F, typename... Wire, size_t... I>
void run_service(const Service<Wire...>& spec, const F& run, Context& context, const Json& args,
                 ServiceReply reply, std::index_sequence<I...>) {
    auto values = wire::convert_args<Wire...>(spec.name, {spec.args[I].key...}, args);
    if (!values) {
        reply(Error{values.error()});
        return;
    }
    auto& converted = values.value();
    if constexpr (std::is_invocable_v<const F&, Context&, typename Wire::Value..., ServiceReply>) {
        run(context, std::move(std::get<I>(converted))..., std::move(reply));
    } else {
        static_assert(
            std::is_invocable_r_v<Result<Json>, const F&, Context&, typename Wire::Value...>,
            "a service implementation takes the context and the declared arguments, "
            "and returns its answer or takes the reply last");
        reply(run(context, std::move(std::get<I>(converted))...));
    }
}

template <typename Context, const auto& Spec, typename F>
typename ServiceTable<Context>::Entry entry_of(Implementation<Spec, F> implementation) {
    return {Spec.name, [run = std::move(implementation.run)](Context& context, const Json& args,
                                                             ServiceReply reply) {
                [&]<typename... Wire>(const Service<Wire...>& spec) {
                    run_service(spec, run, context, args, std::move(reply),
                                std::index_sequence_for<Wire...>{});
                }(Spec);
            }};
}

}  // namespace detail

template <typename Context, typename... Impl>
ServiceTable<Context> service_table(Impl... implementations) {
    static constexpr std::array<std::string_view, sizeof...(Impl)> kNames = {Impl::kName...};
    static_assert(names_every_service(kNames),
                  "the shell implements every declared service once, in the order of "
                  "protocol::kServiceTable");
    return ServiceTable<Context>({detail::entry_of<Context>(std::move(implementations))...});
}

}  // namespace vessaro::protocol
