import { Icon, type IconName } from '../../ui/Icon';

/** A round toolbar button that acts on mouse-down (and on keyboard activation). */
export function NavButton({
  label,
  icon,
  disabled,
  onPress,
}: {
  label: string;
  icon: IconName;
  disabled: boolean;
  onPress: () => void;
}) {
  return (
    <button
      type="button"
      className="nav-button"
      aria-label={label}
      title={label}
      disabled={disabled}
      onMouseDown={(event) => {
        if (event.button === 0) {
          // Acting here keeps the focus where it is, so the toolbar stays revealed.
          event.preventDefault();
          onPress();
        }
      }}
      onClick={(event) => {
        // Clicks from the keyboard carry no mouse-down before them.
        if (event.detail === 0) {
          onPress();
        }
      }}
    >
      <Icon name={icon} size={17} />
    </button>
  );
}
