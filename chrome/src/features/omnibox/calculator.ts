// The omnibox's calculator: a tokenizer and a recursive-descent parser over a small arithmetic
// grammar, and the formatting of its result. Typed text is only ever read by this code; it
// never reaches an interpreter.
//
//   sum       = product (("+" | "-") product)*
//   product   = power (("*" | "/" | "%") power)*          "%" is the remainder
//   power     = signed ("^" power)?                       "^" groups to the right
//   signed    = ("+" | "-") signed | factorial            a sign binds tighter than "^"
//   factorial = primary "!"*                              "!" binds tighter than a sign
//   primary   = number | "(" sum ")" | constant | function "(" sum ")"

/** Longer texts are not evaluated; the limit also bounds the parser's depth. */
export const MAX_EXPRESSION_LENGTH = 200;

type Token =
  | { type: 'number'; value: number }
  | { type: 'op'; op: '+' | '-' | '*' | '/' | '^' | '%' }
  | { type: 'open' }
  | { type: 'close' }
  | { type: 'bang' }
  | { type: 'name'; name: string };

const CONSTANTS: Readonly<Record<string, number>> = {
  pi: Math.PI,
  e: Math.E,
  tau: 2 * Math.PI,
};

const FUNCTIONS: Readonly<Record<string, (x: number) => number>> = {
  sqrt: Math.sqrt,
  cbrt: Math.cbrt,
  abs: Math.abs,
  // Halves go toward positive infinity, as Math.round does.
  round: Math.round,
  floor: Math.floor,
  ceil: Math.ceil,
  ln: Math.log,
  log: Math.log10,
  log10: Math.log10,
  log2: Math.log2,
  exp: Math.exp,
  sin: Math.sin,
  cos: Math.cos,
  tan: Math.tan,
  asin: Math.asin,
  acos: Math.acos,
  atan: Math.atan,
  sinh: Math.sinh,
  cosh: Math.cosh,
  tanh: Math.tanh,
};

const isDigit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';
const isLetter = (c: string | undefined) => c !== undefined && /^[a-z]$/i.test(c);

class Fail extends Error {}

function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  let at = 0;
  while (at < text.length) {
    const c = text[at]!;
    if (c === ' ' || c === '\t') {
      at += 1;
    } else if (isDigit(c) || c === '.') {
      let end = at;
      while (end < text.length && (isDigit(text[end]) || text[end] === '.' || (text[end] === ',' && isDigit(text[end + 1])))) {
        end += 1;
      }
      if (text[end] === 'e' || text[end] === 'E') {
        const signed = text[end + 1] === '+' || text[end + 1] === '-';
        const digitsAt = end + (signed ? 2 : 1);
        if (isDigit(text[digitsAt])) {
          end = digitsAt;
          while (isDigit(text[end])) {
            end += 1;
          }
        }
      }
      const literal = text.slice(at, end).replaceAll(',', '');
      // Number() reads "1.2.3" and "." as NaN; a trailing "." or a leading one is fine.
      const value = Number(literal);
      if (!Number.isFinite(value)) {
        throw new Fail();
      }
      tokens.push({ type: 'number', value });
      at = end;
    } else if ('+-*/^%'.includes(c)) {
      tokens.push({ type: 'op', op: c as '+' });
      at += 1;
    } else if (c === '(') {
      tokens.push({ type: 'open' });
      at += 1;
    } else if (c === ')') {
      tokens.push({ type: 'close' });
      at += 1;
    } else if (c === '!') {
      tokens.push({ type: 'bang' });
      at += 1;
    } else if (isLetter(c)) {
      let end = at + 1;
      while (isLetter(text[end]) || isDigit(text[end])) {
        end += 1;
      }
      tokens.push({ type: 'name', name: text.slice(at, end).toLowerCase() });
      at = end;
    } else {
      throw new Fail();
    }
  }
  return tokens;
}

export function factorial(n: number): number {
  if (n < 0 || !Number.isInteger(n) || n > 170) {
    return NaN;
  }
  let product = 1;
  for (let k = 2; k <= n; k += 1) {
    product *= k;
  }
  return product;
}

class Parser {
  private at = 0;
  /** Binary operators, powers, factorial marks and function calls. */
  operations = 0;

  constructor(private readonly tokens: Token[]) {}

  parse(): number {
    const value = this.sum();
    if (this.at !== this.tokens.length) {
      throw new Fail();
    }
    return value;
  }

  private peek(): Token | undefined {
    return this.tokens[this.at];
  }

  private isOp(...ops: string[]): boolean {
    const token = this.peek();
    return token?.type === 'op' && ops.includes(token.op);
  }

  private sum(): number {
    let value = this.product();
    while (this.isOp('+', '-')) {
      const op = (this.tokens[this.at++] as { op: string }).op;
      const right = this.product();
      this.operations += 1;
      value = op === '+' ? value + right : value - right;
    }
    return value;
  }

  private product(): number {
    let value = this.power();
    while (this.isOp('*', '/', '%')) {
      const op = (this.tokens[this.at++] as { op: string }).op;
      const right = this.power();
      this.operations += 1;
      value = op === '*' ? value * right : op === '/' ? value / right : value % right;
    }
    return value;
  }

  private power(): number {
    const base = this.signed();
    if (this.isOp('^')) {
      this.at += 1;
      const exponent = this.power();
      this.operations += 1;
      return base ** exponent;
    }
    return base;
  }

  private signed(): number {
    if (this.isOp('+', '-')) {
      const negative = (this.tokens[this.at++] as { op: string }).op === '-';
      const value = this.signed();
      return negative ? -value : value;
    }
    return this.factorial();
  }

  private factorial(): number {
    let value = this.primary();
    while (this.peek()?.type === 'bang') {
      this.at += 1;
      this.operations += 1;
      value = factorial(value);
    }
    return value;
  }

  private primary(): number {
    const token = this.tokens[this.at++];
    if (!token) {
      throw new Fail();
    }
    switch (token.type) {
      case 'number':
        return token.value;
      case 'open':
        return this.parenthesised();
      case 'name': {
        if (Object.hasOwn(CONSTANTS, token.name)) {
          return CONSTANTS[token.name]!;
        }
        if (Object.hasOwn(FUNCTIONS, token.name)) {
          if (this.tokens[this.at++]?.type !== 'open') {
            throw new Fail();
          }
          const argument = this.parenthesised();
          this.operations += 1;
          return FUNCTIONS[token.name]!(argument);
        }
        throw new Fail();
      }
      default:
        throw new Fail();
    }
  }

  /** The rest of "(" sum ")", after the "(". */
  private parenthesised(): number {
    const value = this.sum();
    if (this.tokens[this.at++]?.type !== 'close') {
      throw new Fail();
    }
    return value;
  }
}

const WORTH_EVALUATING = /\d|\b(pi|e|tau)\b/i;

/**
 * The value of an expression, or null when the text is no expression, does no operation, or
 * gives no number. Infinite values are kept.
 */
export function evaluate(text: string): number | null {
  if (text.length > MAX_EXPRESSION_LENGTH || !WORTH_EVALUATING.test(text)) {
    return null;
  }
  try {
    const parser = new Parser(tokenize(text));
    const value = parser.parse();
    return parser.operations > 0 && !Number.isNaN(value) ? value : null;
  } catch (error) {
    if (error instanceof Fail) {
      return null;
    }
    throw error;
  }
}

function groupDigits(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/** A result as the calculator row shows it. */
export function formatResult(value: number): string {
  if (value === Infinity) {
    return '∞';
  }
  if (value === -Infinity) {
    return '-∞';
  }
  if (value === 0) {
    // Negative zero too.
    return '0';
  }
  const sign = value < 0 ? '-' : '';
  const magnitude = Math.abs(value);
  if (Number.isInteger(value) && magnitude < 1e15) {
    return sign + groupDigits(magnitude.toString());
  }
  if (magnitude < 1e-6 || magnitude >= 1e15) {
    return value.toExponential(6).replace(/\.?0+e/, 'e');
  }
  // Ten significant digits. toPrecision writes 1e10 and above in exponential form, so only its
  // rounding is used; a number below 1e21 prints plainly.
  const rounded = Number(magnitude.toPrecision(10));
  const [whole, fraction] = rounded.toString().split('.') as [string, string | undefined];
  return sign + groupDigits(whole) + (fraction ? `.${fraction}` : '');
}

/** The calculator row's text after "= ", or null for no row. */
export function calculate(text: string): string | null {
  const value = evaluate(text);
  return value === null ? null : formatResult(value);
}
