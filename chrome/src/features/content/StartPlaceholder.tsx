import { useWindow } from '../../app/WindowContext';
import { LogoMark } from '../../ui/LogoMark';
import { SignInCard } from '../account/SignInCard';

/** What a start tab shows until the start page takes its place; signed out, the sign-in card. */
export function StartPlaceholder() {
  const { incognito, identity, actions, accountActions } = useWindow();
  const signedIn = identity?.signedIn === true;
  return (
    <div className="content-message start-placeholder">
      <LogoMark size={56} />
      <h1>{incognito ? 'New Private Tab' : 'New Tab'}</h1>
      {incognito && <p>Nothing from this window is saved to this device or your account.</p>}
      {!incognito && !signedIn && <SignInCard navigate={actions.navigate} onComplete={accountActions.completeSignIn} />}
    </div>
  );
}
