// The Vessaro mark: a rounded square in the product blue with a white V (the same drawing as
// the small PNG logo in the assets).

export function LogoMark({ size }: { size: number }) {
  return (
    <svg className="logo-mark" width={size} height={size} viewBox="0 0 32 32" aria-hidden="true" focusable="false">
      <rect x="1" y="1" width="30" height="30" rx="9" fill="#2a53cd" />
      <path
        d="M9 10.5 16 22l7-11.5"
        fill="none"
        stroke="#ffffff"
        strokeWidth="3.4"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
