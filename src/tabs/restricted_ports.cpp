#include "tabs/restricted_ports.h"

#include <algorithm>
#include <iterator>

namespace vessaro::tabs {

namespace {

// WebKit's blocked-port list (`portAllowed` in its URL code, WTF/wtf/URL.cpp), which follows the
// "bad port" list of the Fetch Standard, in ascending order. The engine refuses to load http
// and https URLs on these ports, so nothing is warmed up on them either. Keep it in step with
// the engine: a port added there is added here.
constexpr uint16_t kRestrictedPorts[] = {
    1,      // tcpmux
    7,      // echo
    9,      // discard
    11,     // systat
    13,     // daytime
    15,     // netstat
    17,     // qotd
    19,     // chargen
    20,     // ftp-data
    21,     // ftp
    22,     // ssh
    23,     // telnet
    25,     // smtp
    37,     // time
    42,     // name
    43,     // nicname
    53,     // domain
    69,     // tftp
    77,     // priv-rjs
    79,     // finger
    87,     // ttylink
    95,     // supdup
    101,    // hostname
    102,    // iso-tsap
    103,    // gppitnp
    104,    // acr-nema
    109,    // pop2
    110,    // pop3
    111,    // sunrpc
    113,    // auth
    115,    // sftp
    117,    // uucp-path
    119,    // nntp
    123,    // ntp
    135,    // loc-srv, epmap
    137,    // netbios-ns
    139,    // netbios-ssn
    143,    // imap2
    161,    // snmp
    179,    // bgp
    389,    // ldap
    427,    // svrloc
    465,    // smtp over TLS
    512,    // exec
    513,    // login
    514,    // shell
    515,    // printer
    526,    // tempo
    530,    // courier
    531,    // chat
    532,    // netnews
    540,    // uucp
    548,    // afp
    554,    // rtsp
    556,    // remotefs
    563,    // nntp over TLS
    587,    // submission
    601,    // syslog-conn
    636,    // ldap over TLS
    989,    // ftps-data
    990,    // ftps
    993,    // imap over TLS
    995,    // pop3 over TLS
    1719,   // h323 gatestat
    1720,   // h323 hostcall
    1723,   // pptp
    2049,   // nfs
    3659,   // apple-sasl
    4045,   // npp, lockd
    4190,   // sieve
    5060,   // sip
    5061,   // sips
    6000,   // x11
    6566,   // sane-port
    6665,   // irc
    6666,   // irc
    6667,   // irc
    6668,   // irc
    6669,   // irc
    6679,   // irc over TLS
    6697,   // irc over TLS
    10080,  // amanda
};

static_assert(std::is_sorted(std::begin(kRestrictedPorts), std::end(kRestrictedPorts)));

}  // namespace

bool is_restricted_port(uint16_t port) {
    return std::binary_search(std::begin(kRestrictedPorts), std::end(kRestrictedPorts), port);
}

}  // namespace vessaro::tabs
