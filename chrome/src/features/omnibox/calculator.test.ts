import { describe, expect, it } from 'vitest';

import { calculate, factorial, formatResult } from './calculator';

describe('calculate', () => {
  it.each([
    ['2+2', '4'],
    ['1,000*3', '3,000'],
    ['1,5+1', '16'],
    ['2^10', '1,024'],
    ['-2^2', '4'],
    ['2^3^2', '512'],
    ['2^3!', '64'],
    ['-3!', '-6'],
    ['5!', '120'],
    ['0!+1!', '2'],
    ['3!!', '720'],
    ['1/0', '∞'],
    ['-1/0', '-∞'],
    ['log(0)', '-∞'],
    ['pi*2', '6.283185307'],
    ['TAU/2', '3.141592654'],
    ['1e20*10', '1e+21'],
    ['1E-3*1e-5', '1e-8'],
    ['1.5e3+0', '1,500'],
    ['1/3', '0.3333333333'],
    ['0.1+0.2', '0.3'],
    ['1234.5678*1', '1,234.5678'],
    ['123456789012.5*1', '123,456,789,000'],
    ['-123456789012.5*1', '-123,456,789,000'],
    ['999999999999999*1', '999,999,999,999,999'],
    ['1e15*1', '1e+15'],
    ['3*5e14+0.5', '1.5e+15'],
    ['-0*1', '0'],
    ['0*-5', '0'],
    ['7%3', '1'],
    ['-7%3', '-1'],
    ['2*3+4*5', '26'],
    ['(2+3)*4', '20'],
    ['10-4-3', '3'],
    ['64/4/2', '8'],
    ['sqrt(16)+cbrt(27)', '7'],
    ['round(-2.5)', '-2'],
    ['round(2.5)', '3'],
    ['floor(-1.5)+ceil(1.2)', '0'],
    ['abs(-3)', '3'],
    ['log10(1000)+log2(8)+ln(1)', '6'],
    ['exp(0)', '1'],
    ['sin(0)+cos(0)+tan(0)', '1'],
    ['asin(1)*2', '3.141592654'],
    ['acos(1)+atan(0)+sinh(0)+cosh(0)+tanh(0)', '1'],
    ['  2 \t+ 2  ', '4'],
    ['5.*2', '10'],
    ['.5*2', '1'],
    ['1e-7*1', '1e-7'],
    ['0.000001*1', '0.000001'],
    ['2^-1', '0.5'],
    ['+-+2*1', '-2'],
  ])('%j gives = %s', (text, shown) => {
    expect(calculate(text)).toBe(shown);
  });

  it.each([
    ['a lone number', '42'],
    ['a lone constant', 'pi'],
    ['a signed number', '-5'],
    ['a parenthesised number', '(7)'],
    ['a signed parenthesised constant', '-(e)'],
    ['too big a factorial', '171!'],
    ['a negative factorial', '(-1)!'],
    ['a fractional factorial', '1.5!'],
    ['zero by zero', '0/0'],
    ['a square root of a negative number', 'sqrt(-1)'],
    ['implied multiplication with a constant', '2pi'],
    ['implied multiplication with a spaced constant', '2 e'],
    ['implied multiplication with parentheses', '2(3)'],
    ['a missing operand at the end', '2+'],
    ['a missing ")"', '(2+3'],
    ['a ")" too many', '2+3)'],
    ['a function without "("', 'sqrt 4'],
    ['an unknown name', 'foo(2)+1'],
    ['an unknown constant', 'x+1'],
    ['two dots in a number', '1.2.3+1'],
    ['a lone dot', '.+1'],
    ['an unknown character', '2&3'],
    ['words', 'weather 2day'],
    ['no digit and no constant', 'abs(x)'],
    ['nothing', ''],
    ['an empty pair of parentheses', '()+1'],
    ['a letter e that is a name', '2e+'],
    ['an operator where a value belongs', '*2'],
    ['a 201-character text', `${'1+'.repeat(100)}1`],
  ])('%s shows no result', (_case, text) => {
    expect(calculate(text)).toBeNull();
  });

  it('evaluates a 199-character sum', () => {
    expect(calculate(`${'1+'.repeat(99)}1`)).toBe('100');
  });

  it.each([
    ['deep nesting', '('.repeat(10_000)],
    ['deep nesting that closes', `${'('.repeat(99)}1+1${')'.repeat(99)}`],
    ['many signs', `${'-'.repeat(10_000)}1`],
    ['many signs in the limit', `${'-'.repeat(180)}1+1`],
    ['a long tower of powers', `${'2^'.repeat(99)}2`],
    ['control characters', '1+1\u0000\u0007'],
    ['a lone surrogate', '1+\uD800'],
    ['a long paste', '9'.repeat(10_000)],
    ['a comma before a letter', '1,a'],
    ['a constructor name', 'constructor(1)'],
    ['an inherited name', '__proto__+1'],
  ])('%s fails quietly or gives a row', (_case, text) => {
    const shown = calculate(text);
    expect(shown === null || typeof shown === 'string').toBe(true);
  });

  it('gives values inside the limit for nesting and towers', () => {
    expect(calculate(`${'('.repeat(98)}1+1${')'.repeat(98)}`)).toBe('2');
    expect(calculate(`${'-'.repeat(180)}1+1`)).toBe('2');
    expect(calculate(`${'2^'.repeat(99)}2`)).toBe('∞');
  });
});

describe('factorial', () => {
  it.each([
    [0, 1],
    [1, 1],
    [5, 120],
    [170, 7.257415615307994e306],
    [171, NaN],
    [-1, NaN],
    [2.5, NaN],
    [NaN, NaN],
  ])('%d! is %d', (n, expected) => {
    expect(factorial(n)).toBe(expected);
  });
});

describe('formatResult', () => {
  it.each([
    [-0, '0'],
    [1.5e20, '1.5e+20'],
    [1e-7, '1e-7'],
    [-2.5e-9, '-2.5e-9'],
    [1.05e20, '1.05e+20'],
    [1.2345678e20, '1.234568e+20'],
    [1234567.891, '1,234,567.891'],
    [-1234567.891, '-1,234,567.891'],
    [12345678901.25, '12,345,678,900'],
    [100, '100'],
  ])('%d shows as %s', (value, shown) => {
    expect(formatResult(value)).toBe(shown);
  });
});
