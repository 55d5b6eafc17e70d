package com.example.busride;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.net.ConnectivityManager;
import android.net.Network;
import android.net.NetworkCapabilities;
import android.net.Uri;
import android.os.Bundle;
import android.view.ViewGroup;
import android.webkit.WebView;
import android.webkit.WebViewClient;
import android.widget.FrameLayout;

/**
 * The host activity around the native game. The native side reaches it by method name and
 * JNI signature only: the static cppCall_logsth hands over the running instance, every other
 * call is an instance method. Calls arrive on the game's thread, so anything touching views
 * hops to the UI thread and returns at once.
 */
public class HostActivity extends Activity {
    static {
        System.loadLibrary("busride");
    }

    private static HostActivity current;
    private WebView webView;

    /** Tells the native side the activity is back in front; it hands this to its main thread. */
    private static native void nativeOnResumeCallback();

    @Override
    protected void onCreate(Bundle state) {
        super.onCreate(state);
        current = this;
    }

    @Override
    protected void onResume() {
        super.onResume();
        current = this;
        nativeOnResumeCallback();
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        super.onDestroy();
    }

    @Override
    public void onBackPressed() {
        if (webView != null) {
            closeWebView();
            return;
        }
        super.onBackPressed();
    }

    public static Object cppCall_logsth() {
        return current;
    }

    public boolean isWifiConnectedJNI() {
        return hasTransport(NetworkCapabilities.TRANSPORT_WIFI);
    }

    public boolean isNetWorkConnectedJNI() {
        ConnectivityManager cm = (ConnectivityManager) getSystemService(CONNECTIVITY_SERVICE);
        if (cm == null) return true;
        Network network = cm.getActiveNetwork();
        if (network == null) return false;
        NetworkCapabilities caps = cm.getNetworkCapabilities(network);
        return caps != null && caps.hasCapability(NetworkCapabilities.NET_CAPABILITY_INTERNET);
    }

    public int getVersionCodeJni() {
        try {
            PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
            return info.versionCode;
        } catch (PackageManager.NameNotFoundException e) {
            return 0;
        }
    }

    public String getPackageID() {
        return getPackageName();
    }

    public void showWebViewJNI(final String address) {
        runOnUiThread(() -> openWebView(address));
    }

    public void moveWebView(final String address) {
        openBrowser(address);
    }

    public void moveAppStoreJNI(final String packageName) {
        openBrowser("market://details?id=" + Uri.encode(packageName));
    }

    public void moveYoutubeJni(final String address) {
        openBrowser(address);
    }

    public void forceUpdateAppJNI() {
        moveAppStoreJNI(getPackageName());
    }

    private boolean hasTransport(int transport) {
        ConnectivityManager cm = (ConnectivityManager) getSystemService(CONNECTIVITY_SERVICE);
        if (cm == null) return false;
        Network network = cm.getActiveNetwork();
        if (network == null) return false;
        NetworkCapabilities caps = cm.getNetworkCapabilities(network);
        return caps != null && caps.hasTransport(transport);
    }

    // Only web addresses and store links leave the app; anything else is ignored.
    private void openBrowser(final String address) {
        final Uri uri = Uri.parse(address);
        final String scheme = uri.getScheme();
        if (scheme == null || !(scheme.equals("http") || scheme.equals("https")
                || scheme.equals("market"))) {
            return;
        }
        runOnUiThread(() -> {
            try {
                startActivity(new Intent(Intent.ACTION_VIEW, uri));
            } catch (ActivityNotFoundException e) {
                // No browser or store on the device: nothing to open.
            }
        });
    }

    private void openWebView(String address) {
        Uri uri = Uri.parse(address);
        String scheme = uri.getScheme();
        if (scheme == null || !(scheme.equals("http") || scheme.equals("https"))) return;
        if (webView == null) {
            webView = new WebView(this);
            webView.setWebViewClient(new WebViewClient());
            addContentView(webView, new FrameLayout.LayoutParams(
                    ViewGroup.LayoutParams.MATCH_PARENT, ViewGroup.LayoutParams.MATCH_PARENT));
        }
        webView.loadUrl(address);
    }

    private void closeWebView() {
        ViewGroup parent = (ViewGroup) webView.getParent();
        if (parent != null) parent.removeView(webView);
        webView.destroy();
        webView = null;
    }
}
