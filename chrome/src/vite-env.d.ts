/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Without the shell, the origin of a development service to use instead of the release one. */
  readonly VITE_VESSARO_DEV_SERVICE?: string;
}
