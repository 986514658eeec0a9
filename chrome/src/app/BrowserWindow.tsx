export function BrowserWindow() {
  return (
    <div className="app">
      <header className="chrome-bar" data-drag-region="" />
      <main className="content" />
    </div>
  );
}
