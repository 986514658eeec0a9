// The omnibox's timed work, each piece cancelled when a newer change supersedes it and when
// the omnibox goes away: the predictions' pause (180 ms), the warm-up (150 ms), the repeated
// renders for a panel page still loading (70 and 200 ms) and closing the list after the field
// loses the focus (120 ms).

import type { Prediction } from '../../service/predictions';
import type { InputKind } from '../address/address';
import { warmUpTarget } from './suggestions';

export const PREDICTION_DELAY_MS = 180;
export const WARM_UP_DELAY_MS = 150;
export const RENDER_REPEATS_MS = [70, 200] as const;
export const BLUR_CLOSE_MS = 120;

/** One pending callback at a time: scheduling another cancels the first. */
export class OneShot {
  private handle: ReturnType<typeof setTimeout> | null = null;

  schedule(ms: number, callback: () => void): void {
    this.cancel();
    this.handle = setTimeout(() => {
      this.handle = null;
      callback();
    }, ms);
  }

  cancel(): void {
    if (this.handle !== null) {
      clearTimeout(this.handle);
      this.handle = null;
    }
  }

  get pending(): boolean {
    return this.handle !== null;
  }
}

export type PredictionFetcher = (query: string, signal: AbortSignal) => Promise<Prediction[]>;

/**
 * Fetches predictions after a pause in typing: a search of at least two characters is asked
 * for 180 ms after the last change; any change aborts the request in flight, whose answer then
 * never lands. Other text clears the predictions at once.
 */
export class PredictionFeed {
  private readonly pause = new OneShot();
  private request: AbortController | null = null;

  constructor(
    private readonly fetcher: PredictionFetcher,
    private readonly deliver: (predictions: Prediction[]) => void,
  ) {}

  textChanged(text: string, kind: InputKind): void {
    this.stop();
    const query = text.trim();
    if (kind !== 'search' || query.length < 2) {
      this.deliver([]);
      return;
    }
    this.pause.schedule(PREDICTION_DELAY_MS, () => {
      const request = new AbortController();
      this.request = request;
      this.fetcher(query, request.signal).then(
        (predictions) => {
          if (this.request === request && !request.signal.aborted) {
            this.request = null;
            this.deliver(predictions);
          }
        },
        () => {
          if (this.request === request && !request.signal.aborted) {
            this.request = null;
            this.deliver([]);
          }
        },
      );
    });
  }

  /** Cancels the pause and aborts the request in flight. */
  stop(): void {
    this.pause.cancel();
    this.request?.abort();
    this.request = null;
  }
}

/** Sends a payload now and again 70 and 200 ms later, until the next payload. */
export class RenderRepeats<T> {
  private readonly timers = RENDER_REPEATS_MS.map(() => new OneShot());

  constructor(private readonly send: (payload: T) => void) {}

  render(payload: T): void {
    this.stop();
    this.send(payload);
    RENDER_REPEATS_MS.forEach((ms, at) => this.timers[at]!.schedule(ms, () => this.send(payload)));
  }

  stop(): void {
    this.timers.forEach((timer) => timer.cancel());
  }
}

/** Warms a connection to the likely target 150 ms after the text or the first row last changed. */
export class WarmUp {
  private readonly timer = new OneShot();

  constructor(private readonly send: (url: string) => void) {}

  changed(text: string, firstTarget: string | undefined): void {
    this.timer.schedule(WARM_UP_DELAY_MS, () => {
      const target = warmUpTarget(text, firstTarget);
      if (target !== null) {
        this.send(target);
      }
    });
  }

  stop(): void {
    this.timer.cancel();
  }
}
