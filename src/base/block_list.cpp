// The block list the browser ships: 170 advertising, analytics, session-recording, social
// tracking-pixel and marketing-automation hosts whose requests from other sites' pages are
// blocked. Entries are lower-case host names (a-z, 0-9, ".", "-"); two also carry a path
// prefix after the host ("/", "_" allowed there).

#include "base/config.h"

namespace vessaro {

// Builds the default host list afresh on each call, and Config's block_list member takes its
// initial value from it. A bare entry covers the host and its subdomains, so "criteo.com" needs no
// separate line for names beneath it. "google.com/pagead" and "facebook.com/tr" carry a path
// because the bare domains would also block ordinary content embedded from those sites. Keep the
// comma after each string: C++ joins adjacent literals, so a lost one fuses two hosts into a
// single useless entry and still compiles. The total is written by hand in the comments here and
// in config.h, so change it along with the list.
std::vector<std::string> shipped_block_list() {
    // clang-format off
    return {
        "doubleclick.net", "googlesyndication.com", "googleadservices.com", "google-analytics.com",
        "googletagmanager.com", "googletagservices.com", "adservice.google.com",
        "google.com/pagead", "connect.facebook.net", "facebook.com/tr", "adnxs.com", "adsrvr.org",
        "rubiconproject.com", "pubmatic.com", "openx.net", "casalemedia.com", "criteo.com",
        "criteo.net", "taboola.com", "outbrain.com", "scorecardresearch.com", "quantserve.com",
        "quantcount.com", "quantcast.com", "hotjar.com", "hotjar.io", "mouseflow.com",
        "fullstory.com", "crazyegg.com", "luckyorange.com", "clarity.ms", "smartlook.com",
        "inspectlet.com", "logrocket.com", "logrocket.io", "mixpanel.com", "mxpnl.com",
        "segment.com", "segment.io", "amplitude.com", "heap.io", "heapanalytics.com",
        "kissmetrics.com", "chartbeat.com", "chartbeat.net", "nr-data.net", "optimizely.com",
        "moatads.com", "adsafeprotected.com", "doubleverify.com", "bluekai.com", "krxd.net",
        "demdex.net", "omtrdc.net", "everesttech.net", "2o7.net", "adform.net", "adition.com",
        "smartadserver.com", "yieldmo.com", "sharethrough.com", "teads.tv", "triplelift.com",
        "3lift.com", "indexww.com", "sovrn.com", "lijit.com", "gumgum.com", "contextweb.com",
        "spotxchange.com", "springserve.com", "bidswitch.net", "mathtag.com", "rlcdn.com",
        "agkn.com", "tapad.com", "adsymptotic.com", "exelator.com", "eyeota.net", "liadm.com",
        "id5-sync.com", "crwdcntrl.net", "zemanta.com", "revcontent.com", "mgid.com", "adroll.com",
        "perfectaudience.com", "steelhousemedia.com", "amazon-adsystem.com", "ads-twitter.com",
        "analytics.twitter.com", "ads.linkedin.com", "snap.licdn.com", "analytics.tiktok.com",
        "ads.tiktok.com", "ct.pinterest.com", "sc-static.net", "tr.snapchat.com", "bat.bing.com",
        "analytics.yahoo.com", "atdmt.com", "serving-sys.com", "flashtalking.com", "innovid.com",
        "dotomi.com", "emxdgt.com", "onetag-sys.com", "33across.com", "sonobi.com", "marketo.net",
        "mktoresp.com", "pardot.com", "hs-analytics.net", "hs-scripts.com", "hsadspixel.net",
        "en25.com", "gemius.pl", "effectivemeasure.net", "imrworldwide.com", "statcounter.com",
        "histats.com", "getclicky.com", "woopra.com", "visualwebsiteoptimizer.com", "abtasty.com",
        "kameleoon.eu", "clicktale.net", "contentsquare.net", "decibelinsight.net",
        "quantummetric.com", "sessioncam.com", "mc.yandex.ru", "adfox.ru", "top-fwz1.mail.ru",
        "adriver.ru", "zedo.com", "adblade.com", "adcash.com", "propellerads.com", "popads.net",
        "popcash.net", "exoclick.com", "juicyads.com", "trafficjunky.net", "hilltopads.net",
        "adsterra.com", "bidvertiser.com", "infolinks.com", "buysellads.com", "carbonads.net",
        "adhese.com", "ligatus.com", "plista.com", "connatix.com", "primis.tech", "vidazoo.com",
        "seedtag.com", "adkernel.com", "smaato.net", "inmobi.com", "applovin.com", "adcolony.com",
        "tremorhub.com", "freewheel.tv", "stickyadstv.com", "zeotap.com", "permutive.com",
        "bounceexchange.com", "bouncex.net", "appsflyer.com",
    };
    // clang-format on
}

}  // namespace vessaro
