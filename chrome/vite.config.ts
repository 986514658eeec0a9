import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// The build is embedded in the browser's executable and served from its own origin, so the
// output has fixed file names and relative paths, and no source maps.
export default defineConfig({
  plugins: [react()],
  base: './',
  build: {
    target: 'es2022',
    sourcemap: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name].js',
        chunkFileNames: 'assets/[name].js',
        assetFileNames: 'assets/[name][extname]',
      },
    },
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  test: {
    environment: 'jsdom',
    // Tests run against the release service whatever a developer's .env files name.
    env: { VITE_VESSARO_DEV_SERVICE: '' },
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
  },
});
