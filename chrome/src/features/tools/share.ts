// The addresses the share panel hands to the desktop.

export function encodeComponent(text: string): string {
  // encodeURIComponent throws on lone surrogates; they become U+FFFD first.
  return encodeURIComponent(text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD'));
}

/** The title used to share: the page's title, or its address when it has none. */
export function shareTitle(url: string, title: string): string {
  return title === '' ? url : title;
}

export function messageUrl(url: string): string {
  return `sms:&body=${encodeComponent(url)}`;
}

export function emailUrl(url: string, title: string): string {
  return `mailto:?subject=${encodeComponent(shareTitle(url, title))}&body=${encodeComponent(url)}`;
}
